// GIO's declarations first: its headers name struct members "signals", which
// Qt's keywords would otherwise replace.
#ifdef SH_HAVE_GIO
#include <gio/gio.h>
#endif

#include "ui/desktoplaunch.h"

#ifdef SH_HAVE_GIO
#include <dlfcn.h>
#endif

using namespace Qt::StringLiterals;

#ifdef SH_HAVE_GIO
namespace {

/** The few GIO calls the hand-over makes, from the system's libgio (loaded once, kept). */
struct Gio {
    decltype(&g_file_new_for_path) fileNewForPath = nullptr;
    decltype(&g_file_query_default_handler) queryDefaultHandler = nullptr;
    decltype(&g_app_info_launch) launch = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;

    // dlsym gives null for a missing symbol, so a library lacking even one of the five functions
    // counts as no GIO at all.
    bool loaded() const { return fileNewForPath && queryDefaultHandler && launch && unref && errorFree; }

    static const Gio& get()
    {
        // A local static is filled once, even with several threads calling. A failed load is kept
        // too and not tried again. The library is never closed, because the pointers lead into it.
        static const Gio gio = [] {
            Gio g;
            void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return g;
            auto take = [library](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            };
            take(g.fileNewForPath, "g_file_new_for_path");
            take(g.queryDefaultHandler, "g_file_query_default_handler");
            take(g.launch, "g_app_info_launch");
            take(g.unref, "g_object_unref");
            take(g.errorFree, "g_error_free");
            return g;
        }();
        return gio;
    }
};

// Takes over the error: its text is copied before the error is freed, so the caller must not use
// it afterwards.
QString takeError(const Gio& gio, GError* error)
{
    if (!error)
        return u"unknown error"_s;
    const QString text = QString::fromUtf8(error->message);
    gio.errorFree(error);
    return text;
}

} // namespace

bool LaunchDefaultApplication(const QByteArray& path, QString* why)
{
    const Gio& gio = Gio::get();
    if (!gio.loaded()) {
        if (why)
            *why = u"GIO is not available"_s;
        return false;
    }
    GFile* file = gio.fileNewForPath(path.constData());
    GError* error = nullptr;
    // Null means no application was found, with the cause in error; otherwise the application is a
    // reference to be released below.
    GAppInfo* app = gio.queryDefaultHandler(file, nullptr, &error);
    bool launched = false;
    QString reason;
    if (!app) {
        reason = takeError(gio, error);
    } else {
        // A list of one file on the stack is enough, as the launch only reads it; there is no list
        // to free.
        GList files{file, nullptr, nullptr};
        // GIO wants a null error on entry. It still is here, since this branch runs only when the
        // query succeeded.
        launched = gio.launch(app, &files, nullptr, &error);
        if (!launched)
            reason = takeError(gio, error);
        gio.unref(app);
    }
    gio.unref(file);
    // Written on success too, where the reason is empty, so an old text in the caller's string
    // does not survive.
    if (why)
        *why = reason;
    return launched;
}

#else

// Built without GIO: the same answer as when the library cannot be loaded, so callers need no case
// of their own.
bool LaunchDefaultApplication(const QByteArray&, QString* why)
{
    if (why)
        *why = u"GIO is not available"_s;
    return false;
}

#endif
