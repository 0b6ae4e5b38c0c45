/*
 * Test double for the update client's Fetch: tests fill answers with serve, hand fetch() to the
 * code under test and then inspect requests. fetch() copies the answer table into the lambda, so
 * serve calls made afterwards don't reach a Fetch already handed out. requests is shared, so every
 * Fetch from one FakeFeed appends to the same log the test reads.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "updates/update_client.hpp"

namespace pnj::updates::testing {

// Answers GETs from a table by URL and records every request; unknown URLs fail like a refused connection.
struct FakeFeed {
    // Maps each URL to either a response or an error text.
    std::map<std::string, std::expected<FetchResponse, std::string>> answers;
    // Shared with each lambda made by fetch(), so requests made through a copy stay visible here.
    std::shared_ptr<std::vector<FetchRequest>> requests = std::make_shared<std::vector<FetchRequest>>();

    void serve(const std::string& url, long status, std::string body) { answers[url] = FetchResponse{status, std::move(body)}; }

    Fetch fetch() const {
        return [answers = answers, requests = requests](const FetchRequest& request) -> std::expected<FetchResponse, std::string> {
            requests->push_back(request);
            const auto found = answers.find(request.url);
            if (found == answers.end()) {
                return std::unexpected(std::string("connection refused"));
            }
            return found->second;
        };
    }

    bool requested(const std::string& url) const {
        for (const auto& request : *requests) {
            if (request.url == url) {
                return true;
            }
        }
        return false;
    }
};

// Returns the first header whose name matches exactly, or an empty string, so a missing header and
// an empty one compare alike.
inline std::string header_value(const FetchRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

}  // namespace pnj::updates::testing
