// WebView2 behind the WebView interface. Thin on purpose: everything that can be decided without
// WebView2 lives in the bridge. COM handlers are written by hand (no WRL with this toolchain).
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <atomic>
#include <string>
#include <type_traits>
#include <utility>

#include "WebView2.h"

#include "platform/bridge_wire.hpp"
#include "platform/windows/shell_windows.hpp"
#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

// The SDK's interface identifiers: its header names them, its toolchain's libraries define them.
constexpr IID iid(const char (&text)[37]) {
    // Reads `digits` hex characters starting at `at`. For example, "1f" gives 0*16+1 = 1, then 'f'
    // | 0x20 is 'f', worth 15, so 1*16+15 = 31. Or-ing 0x20 lowercases letters, so 'A' and 'a'
    // both give 10.
    auto hex = [&text](int at, int digits) {
        unsigned long long value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[at + i];
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return value;
    };
    // The offsets follow the 8-4-4-4-12 text layout. The dashes at 8, 13, 18 and 23 are skipped,
    // the fourth group gives two bytes from 19 and 21, and the last group gives six bytes from 24
    // to 34.
    return IID{static_cast<unsigned long>(hex(0, 8)), static_cast<unsigned short>(hex(9, 4)), static_cast<unsigned short>(hex(14, 4)),
               {static_cast<unsigned char>(hex(19, 2)), static_cast<unsigned char>(hex(21, 2)), static_cast<unsigned char>(hex(24, 2)),
                static_cast<unsigned char>(hex(26, 2)), static_cast<unsigned char>(hex(28, 2)), static_cast<unsigned char>(hex(30, 2)),
                static_cast<unsigned char>(hex(32, 2)), static_cast<unsigned char>(hex(34, 2))}};
}
// Each interface that ComObject answers or that is asked for through QueryInterface needs its own
// specialization below.
template <typename Interface> constexpr IID iid_of = {};
// Because iid is constexpr, each specialization's value is computed at compile time.
#define PNJ_IID(name, text) template <> constexpr IID iid_of<name> = iid(text)
PNJ_IID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d");
PNJ_IID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6c4819f3-c9b7-4260-8127-c9f5bde7f68c");
PNJ_IID(ICoreWebView2WebMessageReceivedEventHandler, "57213f19-00e6-49fa-8e07-898ea01ecbd2");
PNJ_IID(ICoreWebView2WebResourceRequestedEventHandler, "ab00b74c-15f1-4646-80e8-e76341d25d71");
PNJ_IID(ICoreWebView2NavigationStartingEventHandler, "9adbe429-f36d-432b-9ddc-f8881fbd76e3");
PNJ_IID(ICoreWebView2NavigationCompletedEventHandler, "d33a35bf-1c49-4f98-93ab-006e0533fe1c");
PNJ_IID(ICoreWebView2NewWindowRequestedEventHandler, "d4c185fe-c81c-4989-97af-2d3fa7ab5651");
PNJ_IID(ICoreWebView2ExecuteScriptCompletedHandler, "49511172-cc67-4bca-9923-137112f4c4cc");
PNJ_IID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, "b99369f3-9b11-47b5-bc6f-8e7895fcea17");
PNJ_IID(ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5");
PNJ_IID(ICoreWebView2EnvironmentOptions4, "ac52d13f-0d38-475a-9dca-876580d6793e");
PNJ_IID(ICoreWebView2CustomSchemeRegistration, "d60ac92c-37a6-4b26-a39e-95cfe59047bb");
PNJ_IID(ICoreWebView2Controller2, "c979903e-d4ca-4228-92eb-47ee3fa96eab");
#undef PNJ_IID

// Reference counting and QueryInterface for a class implementing `Interface`.
template <typename Interface>
class ComObject : public Interface {
public:
    virtual ~ComObject() = default;
    // Answers IUnknown and the one implemented Interface with the same pointer, and adds a
    // reference for the caller; any other IID clears *object and returns E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(wanted, IID_IUnknown) || IsEqualIID(wanted, iid_of<Interface>)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // Deletes the object on its last release, through the virtual destructor, so every ComObject
    // must be created with new.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1: the creator owns the first reference and must release it once. Each handler()
    // caller here does so after handing the object over. Atomic so the count stays right if
    // references are taken or dropped on several threads.
    std::atomic<ULONG> references_ = 1;
};

// A handler whose Invoke calls a function.
template <typename Interface, typename... Args>
class Handler final : public ComObject<Interface> {
public:
    explicit Handler(std::function<HRESULT(Args...)> call) : call_(std::move(call)) {}
    // Forwards WebView2's arguments unchanged and returns the function's HRESULT to the caller.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return call_(args...); }

private:
    std::function<HRESULT(Args...)> call_;
};

// type_identity_t stops Args from being deduced from the lambda, so callers name Interface and
// Args explicitly and the lambda converts to the std::function.
template <typename Interface, typename... Args>
Interface* handler(std::type_identity_t<std::function<HRESULT(Args...)>> call) {
    // Returns a raw pointer that carries the one starting reference, which the caller owns.
    return new Handler<Interface, Args...>(std::move(call));
}

// Holds one reference to a COM object.
template <typename Interface>
class Ref {
public:
    Ref() = default;
    // Adopts a reference without AddRef; the destructor releases it.
    explicit Ref(Interface* adopted) : object_(adopted) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (object_) object_->Release();
    }
    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }
    // Exposes the slot for out-parameter calls. It does not release a held object first, so it is
    // used on empty Refs only.
    Interface** out() { return &object_; }

private:
    Interface* object_ = nullptr;
};

LPWSTR co_text(const std::wstring& text) {
    // Copies the text and its terminator into CoTaskMem, as COM out-strings are allocated; the
    // result is null when allocation fails.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy) std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

std::string taken_text(LPWSTR text) {
    // Converts and frees a COM-allocated string in one step; a null string gives empty text.
    std::string utf8 = text ? to_utf8(text) : std::string();
    CoTaskMemFree(text);
    return utf8;
}

class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
public:
    explicit SchemeRegistration(std::wstring name) : name_(std::move(name)) {}
    // E_OUTOFMEMORY when the copy cannot be allocated.
    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return (*name = co_text(name_)) ? S_OK : E_OUTOFMEMORY; }
    // Reported as secure whatever a setter was given: every setter in this class accepts the value
    // and ignores it.
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override { return *secure = TRUE, S_OK; }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return S_OK; }
    // Only the page's own origin reaches the schemes, as the page's CORS-enabled scheme on Linux.
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR)));
        // A one-element array that the caller frees along with its string.
        if (!*origins) return E_OUTOFMEMORY;
        (*origins)[0] = co_text(L"app://localhost");
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has) override { return *has = TRUE, S_OK; }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return S_OK; }

private:
    std::wstring name_;
};

// The environment's options: the defaults, and the custom schemes.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions>, public ICoreWebView2EnvironmentOptions4 {
public:
    // Each registration starts with one reference owned by these options, dropped in the
    // destructor.
    explicit EnvironmentOptions(const std::vector<std::string>& schemes) {
        for (const auto& scheme : schemes) schemes_.push_back(new SchemeRegistration(to_wide(scheme)));
    }
    ~EnvironmentOptions() override {
        for (auto* scheme : schemes_) scheme->Release();
    }
    // With two COM bases, QueryInterface is overridden so that the Options4 interface, which
    // carries the scheme registrations, resolves to this same object; every other IID falls
    // through to the base.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override {
        if (object && IsEqualIID(wanted, iid_of<ICoreWebView2EnvironmentOptions4>)) {
            *object = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject<ICoreWebView2EnvironmentOptions>::QueryInterface(wanted, object);
    }
    // Both interfaces share ComObject's single counter, so the object is deleted exactly once,
    // whichever interface released it last.
    ULONG STDMETHODCALLTYPE AddRef() override { return ComObject<ICoreWebView2EnvironmentOptions>::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ComObject<ICoreWebView2EnvironmentOptions>::Release(); }

    // String getters return a fresh empty string each time, leaving the engine's defaults in
    // force; setters accept and ignore their values.
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return empty(value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return empty(value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override { return empty(value); }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override { return *allow = FALSE, S_OK; }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
        *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(CoTaskMemAlloc(schemes_.size() * sizeof(void*)));
        if (!*registrations) return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < schemes_.size(); ++i) {
            // Each returned registration gets its own reference and the array is CoTaskMem, so the
            // caller owns and releases both.
            schemes_[i]->AddRef();
            (*registrations)[i] = schemes_[i];
        }
        *count = static_cast<UINT32>(schemes_.size());
        return S_OK;
    }
    // The registrations are fixed when the options are made.
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override { return E_NOTIMPL; }

private:
    static HRESULT empty(LPWSTR* value) { return (*value = co_text(L"")) ? S_OK : E_OUTOFMEMORY; }
    std::vector<SchemeRegistration*> schemes_;
};

std::string header_block(const SchemeResponse& answer) {
    std::string block;
    // Produces the CRLF-separated header text that CreateWebResourceResponse takes, one "name:
    // value" line per header, e.g. "Content-Type: text/html\r\n".
    for (const auto& [name, value] : bridge_wire::response_headers(answer, {})) block.append(name).append(": ").append(value).append("\r\n");
    return block;
}

class WebView2 final : public WebView {
public:
    WebView2(ICoreWebView2Environment* environment, ICoreWebView2Controller* controller, WebViewSetup setup)
        : environment_(environment), controller_(controller), events_(std::move(setup.events)), schemes_(std::move(setup.schemes)) {
        // The Refs adopt without AddRef, so the view takes its own reference here on the
        // environment and the controller it was handed.
        environment_->AddRef();
        controller_->AddRef();
        // The core view is read from the controller before subscribe(), which registers every
        // handler on it.
        controller_->get_CoreWebView2(view_.out());
        subscribe();
    }
    // Closes the controller before the Refs drop their references.
    ~WebView2() override { controller_->Close(); }

    void navigate(const std::string& url) override { view_->Navigate(to_wide(url).c_str()); }
    void add_script_at_document_creation(const std::string& script) override {
        view_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), nullptr);
    }
    void post_message(const std::string& text) override { view_->PostWebMessageAsString(to_wide(text).c_str()); }
    void execute_script(const std::string& script, std::function<void(std::expected<std::string, std::string>)> done) override {
        // The handler holds a copy of done; the Release after ExecuteScript drops only this
        // function's reference.
        auto* answered = handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>(
            [done](HRESULT result, LPCWSTR json) -> HRESULT {
                // A failing HRESULT becomes error text, and a null result is read as the JSON text
                // null.
                if (FAILED(result)) done(std::unexpected(win32_error_text(static_cast<DWORD>(result))));
                else done(to_utf8(json ? json : L"null"));
                return S_OK;
            });
        view_->ExecuteScript(to_wide(script).c_str(), answered);
        answered->Release();
    }
    void set_bounds(ViewBounds bounds) override {
        // Origin and size become RECT edges: x = 10 with width 300 gives left 10 and right 310.
        controller_->put_Bounds(RECT{bounds.x, bounds.y, bounds.x + static_cast<LONG>(bounds.width), bounds.y + static_cast<LONG>(bounds.height)});
    }
    void set_transparent_background() override {
        Ref<ICoreWebView2Controller2> controller;
        // When the controller does not expose Controller2, nothing is done. Otherwise the default
        // background gets alpha 0, so it is fully transparent.
        if (SUCCEEDED(controller_->QueryInterface(iid_of<ICoreWebView2Controller2>, reinterpret_cast<void**>(controller.out()))))
            controller->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
    }
    void focus() override { controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC); }

private:
    void subscribe() {
        // The registration tokens are not kept, so every handler stays registered for the view's
        // life; one variable receives them all.
        EventRegistrationToken token{};
        auto* message = handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
                // source is freed on every path: by CoTaskMemFree when the message is not text,
                // and by taken_text otherwise.
                LPWSTR source = nullptr;
                LPWSTR text = nullptr;
                args->get_Source(&source);
                // Anything but a text is none of the bridge's messages.
                if (FAILED(args->TryGetWebMessageAsString(&text))) {
                    CoTaskMemFree(source);
                    return S_OK;
                }
                if (events_.on_message) events_.on_message(taken_text(source), taken_text(text));
                return S_OK;
            });
        view_->add_WebMessageReceived(message, &token);
        message->Release();

        for (const auto& scheme : schemes_) view_->AddWebResourceRequestedFilter(to_wide(scheme + "://*").c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
        auto* resource = handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT { return answer(args); });
        view_->add_WebResourceRequested(resource, &token);
        resource->Release();

        // The view only ever shows the overlay's own page, and opens no other window.
        auto* starting = handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                LPWSTR uri = nullptr;
                args->get_Uri(&uri);
                // Any navigation whose URL is not the page is cancelled, including links the user
                // follows.
                if (!bridge_wire::is_own_page(taken_text(uri))) args->put_Cancel(TRUE);
                return S_OK;
            });
        view_->add_NavigationStarting(starting, &token);
        starting->Release();
        auto* new_window = handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT { return args->put_Handled(TRUE); });
        // Marking the request handled without supplying a new window means no window opens.
        view_->add_NewWindowRequested(new_window, &token);
        new_window->Release();
        auto* completed = handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
                // If IsSuccess cannot be read, the value stays FALSE and the load is reported as
                // failed.
                BOOL succeeded = FALSE;
                args->get_IsSuccess(&succeeded);
                if (events_.on_navigation_completed) events_.on_navigation_completed(succeeded != FALSE);
                return S_OK;
            });
        view_->add_NavigationCompleted(completed, &token);
        completed->Release();
    }

    // Answered later, from whichever thread the bridge answers on: the deferral is completed on the
    // main loop, where WebView2 objects may be used.
    HRESULT answer(ICoreWebView2WebResourceRequestedEventArgs* args) {
        Ref<ICoreWebView2WebResourceRequest> request;
        args->get_Request(request.out());
        LPWSTR uri = nullptr;
        request->get_Uri(&uri);
        const std::string url = taken_text(uri);
        const auto colon = url.find("://");
        // Without a scheme separator or a listener, no deferral is taken and nothing answers the
        // request here.
        if (colon == std::string::npos || !events_.on_resource_request) return S_OK;
        const auto slash = url.find('/', colon + 3);
        std::string path = slash == std::string::npos ? "/" : url.substr(slash);
        if (const auto query = path.find_first_of("?#"); query != std::string::npos) path.resize(query);
        ICoreWebView2Deferral* deferral = nullptr;
        // The deferral keeps the request open after this handler returns. args, the deferral and
        // the environment each hold a reference that the posted task releases.
        args->GetDeferral(&deferral);
        args->AddRef();
        environment_.get()->AddRef();
        events_.on_resource_request(WebResourceRequest{url.substr(0, colon), std::move(path), [args, deferral, environment = environment_.get()](SchemeResponse answer) {
            // respond may run on any thread; the response is built and the deferral completed on
            // the main thread.
            post_to_main_thread([args, deferral, environment, answer = std::move(answer)] {
                // The body bytes are copied into a memory stream, so answer's storage is not
                // needed after this line.
                Ref<IStream> body(SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size())));
                Ref<ICoreWebView2WebResourceResponse> response;
                // The reason text is "OK" below status 400 and "Error" from 400 up.
                environment->CreateWebResourceResponse(body.get(), answer.status, answer.status < 400 ? L"OK" : L"Error",
                                                       to_wide(header_block(answer)).c_str(), response.out());
                // If no response could be created, the request still completes, without a response
                // set.
                if (response.get()) args->put_Response(response.get());
                // The deferral is completed before the references taken in answer() are dropped.
                deferral->Complete();
                deferral->Release();
                args->Release();
                environment->Release();
            });
        }});
        return S_OK;
    }

    Ref<ICoreWebView2Environment> environment_;
    Ref<ICoreWebView2Controller> controller_;
    Ref<ICoreWebView2> view_;
    WebViewEvents events_;
    std::vector<std::string> schemes_;
};

// The HRESULT that marks a failure as a missing runtime.
constexpr HRESULT runtime_missing_result = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

WebViewFailure failure(const char* what, HRESULT result) {
    // runtime_missing is set only when the HRESULT equals runtime_missing_result.
    return WebViewFailure{std::string(what) + ": " + win32_error_text(static_cast<DWORD>(result)), result == runtime_missing_result};
}

}  // namespace

WebViewFactory webview2_web_view() {
    return [](void* parent, WebViewSetup setup, WebViewReady ready) {
        LPWSTR version = nullptr;
        // Probes for an installed runtime before touching COM; when none is found, ready is called
        // at once with runtime_missing set.
        const HRESULT installed = GetAvailableCoreWebView2BrowserVersionString(nullptr, &version);
        CoTaskMemFree(version);
        // version is freed first and then only compared with null, never read.
        if (FAILED(installed) || !version) {
            ready(std::unexpected(WebViewFailure{"the WebView2 runtime is not installed", true}));
            return;
        }
        // Initialises COM as a single-threaded apartment on the calling thread; the result is not
        // checked.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The options start with one reference, which this function drops after starting the
        // environment.
        auto* options = new EnvironmentOptions(setup.schemes);
        const std::wstring folder = to_wide(setup.user_data_folder);
        // Both completion handlers share setup and ready; setup is moved into the view only when a
        // controller was made.
        auto shared = std::make_shared<std::pair<WebViewSetup, WebViewReady>>(std::move(setup), std::move(ready));
        auto* window = static_cast<HWND>(parent);
        auto* created = handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            [shared, window](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
                if (FAILED(result) || !environment) {
                    shared->second(std::unexpected(failure("the WebView2 environment cannot be made", result)));
                    return S_OK;
                }
                // Keeps the environment alive until the controller handler has made the view,
                // which takes its own reference; that handler then releases this one.
                environment->AddRef();
                auto* controlled = handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                    [shared, environment](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
                        if (FAILED(result) || !controller) shared->second(std::unexpected(failure("the WebView2 view cannot be made", result)));
                        else shared->second(std::make_unique<WebView2>(environment, controller, std::move(shared->first)));
                        environment->Release();
                        return S_OK;
                    });
                // The controller is made inside the parent window and reports through the handler
                // above.
                environment->CreateCoreWebView2Controller(window, controlled);
                controlled->Release();
                return S_OK;
            });
        // An empty folder passes null, which selects the engine's default user data folder.
        const HRESULT started = CreateCoreWebView2EnvironmentWithOptions(nullptr, folder.empty() ? nullptr : folder.c_str(), options, created);
        // This function's references are dropped; the handlers live on only through references the
        // call took.
        options->Release();
        created->Release();
        // A failure to start is reported through ready, as the later failures are in the handlers.
        if (FAILED(started)) shared->second(std::unexpected(failure("the WebView2 environment cannot be made", started)));
    };
}

}  // namespace pnj::platform
