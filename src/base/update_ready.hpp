#pragma once
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pnj {

// What the launch's update task found: a newer version, installed for the next
// launch or only available from the download page.
struct UpdateReady {
    std::string version;
    bool installed = false;
};

inline nlohmann::ordered_json to_json_value(const UpdateReady& update) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["version"] = update.version;
    value["installed"] = update.installed;
    return value;
}

// The update found at this launch; the mutex is held only to copy the value in or out.
class UpdateState {
public:
    void set(UpdateReady update) {
        std::lock_guard lock(mutex_);
        value_ = std::move(update);
    }
    std::optional<UpdateReady> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<UpdateReady> value_;
};

}  // namespace pnj
