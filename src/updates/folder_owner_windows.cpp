/*
 * Answers the ownership questions on Windows by comparing security identifiers in text form: the
 * process token's user against the owner in the folder's security descriptor. Any failure gives an
 * empty text or false, and an empty owner never matches. Memory the system allocates is released
 * through LocalFree.
 */
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "updates/cleanup.hpp"

namespace pnj::updates {
namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

std::string sid_text(PSID sid) {
    wchar_t* text = nullptr;
    // A null SID or a failed conversion gives an empty text, which cannot equal the non-empty
    // owner that is_folder_owned_by requires.
    if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) {
        return {};
    }
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
    std::string narrow;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        narrow.push_back(static_cast<char>(*c));  // a SID's text form is ASCII
    }
    return narrow;
}

}  // namespace

UserId current_user_id() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<std::byte[]>(size);
    // Stays empty when the query fails, and is_folder_owned_by refuses an empty owner, so such a
    // process deletes no folders.
    UserId user;
    if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
        user = sid_text(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid);
    }
    ::CloseHandle(token);
    return user;
}

bool is_folder_owned_by(const std::filesystem::path& path, const UserId& owner) {
    // A junction or symbolic link is never followed, whoever it points to.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (owner.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return false;
    }
    PSID folder_owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &folder_owner, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // folder_owner points into descriptor, so the comparison below must run while owned still
    // holds it.
    const std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    return sid_text(folder_owner) == owner;
}

}  // namespace pnj::updates
