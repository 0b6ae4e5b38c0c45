/*
 * Builds the update manifest and the HTML download page, whose links are the base URL plus a
 * /files/ name made from kCurrentAppVersion, and checks names for the uploaded-file table.
 */
#include "update_feed.hpp"

#include <algorithm>

namespace sim {

Json defaultManifest(std::string_view baseUrl) {
  const std::string version(kCurrentAppVersion);
  const auto file = [&](const std::string &name) {
    // Every entry gets an empty signature; only its URL under the base differs.
    return Json{{"url", std::string(baseUrl) + "/files/" + name}, {"signature", ""}};
  };
  return Json{{"version", version},
              {"notes", "Corrections et améliorations."},
              {"pub_date", "2026-01-15T09:30:00Z"},
              {"platforms", {{"windows-x86_64", file("pnj-veltra-" + version + "-setup.exe")}}},
              {"executables",
               {{"windows-x86_64", file("pnj-veltra-" + version + ".exe")},
                {"linux-x86_64", file("pnj-veltra-" + version)}}}};
}

std::string downloadPageHtml(std::string_view baseUrl) {
  const std::string version(kCurrentAppVersion);
  return "<!DOCTYPE html>\n<html lang=\"fr\">\n"
         "<head><meta charset=\"utf-8\"><title>PNJ Veltra — téléchargement</title></head>\n"
         "<body>\n<h1>PNJ Veltra</h1>\n<p>Version " +
         version + " pour Windows (64 bits).</p>\n<p><a href=\"" + std::string(baseUrl) + "/files/pnj-veltra-" + version +
         "-setup.exe\">Télécharger l’installateur</a></p>\n</body>\n</html>\n";
}

bool isSafeFileName(std::string_view name) {
  // An empty name, one over 200 characters or one with a leading dot fails before the character
  // scan; the dot rule keeps out "." and ".." although dots are allowed further in.
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

} // namespace sim
