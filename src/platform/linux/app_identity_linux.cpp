/*
 * Gives the program and its windows the application identifier as name and class, and installs the
 * embedded window icons as every window's default, decoding each PNG through GdkPixbuf.
 * name_program must run before GTK starts and identify_windows after it.
 */
#include "platform/linux/app_identity_linux.hpp"

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <string>

#include <pnj/build_config.hpp>

#include "base/embedded_assets.hpp"

namespace pnj::platform {
namespace {

GdkPixbuf* decode_png(const std::string& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    // The whole PNG is written in one call; closing the loader completes the decode, and a failure
    // at either step yields no image.
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* image = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns its pixbuf; the extra reference keeps the image alive once the loader is
    // released, and the caller owns it.
    if (image) g_object_ref(image);
    g_object_unref(loader);
    return image;
}

}  // namespace

void name_program() {
    g_set_prgname(std::string(build_config::app_identifier).c_str());
}

void identify_windows() {
    // GDK's start sets the class to the program name with its first letter capitalised.
    gdk_set_program_class(std::string(build_config::app_identifier).c_str());
    const auto table = assets::window_icons();
    GList* icons = nullptr;
    for (const auto& icon : table) {
        const auto png = assets::find(table, icon.path);
        // An icon that cannot be found or does not decode is skipped, so the rest are still
        // installed.
        if (!png) continue;
        if (GdkPixbuf* image = decode_png(png->body)) icons = g_list_append(icons, image);
    }
    gtk_window_set_default_icon_list(icons);
    // GTK keeps its own references to the icons, so the list and the references taken here are
    // released.
    g_list_free_full(icons, g_object_unref);
}

}  // namespace pnj::platform
