/*
 * Turns an error_code into the text shown to users. On Windows, a code of the generic category is
 * first looked up in a fixed table of POSIX texts. A code missing from that table, and any code of
 * another category, falls back to the code's own message(). On other systems message() is used for
 * every code.
 */
#include "platform/PlatformError.h"

namespace platform {

namespace {

#ifdef _WIN32
// The C library's texts for the portable codes, where the system's runtime has none of its own.
const char* TextoPosix(std::errc e) {
    // Covers only the codes listed; the default gives nullptr, which TextoDoErro takes as no text
    // here and then asks the code itself.
    switch (e) {
    case std::errc::address_in_use:
        return "Address already in use";
    case std::errc::address_not_available:
        return "Cannot assign requested address";
    case std::errc::bad_file_descriptor:
        return "Bad file descriptor";
    case std::errc::broken_pipe:
        return "Broken pipe";
    case std::errc::connection_aborted:
        return "Software caused connection abort";
    case std::errc::connection_refused:
        return "Connection refused";
    case std::errc::connection_reset:
        return "Connection reset by peer";
    case std::errc::device_or_resource_busy:
        return "Device or resource busy";
    case std::errc::file_exists:
        return "File exists";
    case std::errc::file_too_large:
        return "File too large";
    case std::errc::host_unreachable:
        return "No route to host";
    case std::errc::invalid_argument:
        return "Invalid argument";
    case std::errc::io_error:
        return "Input/output error";
    case std::errc::is_a_directory:
        return "Is a directory";
    case std::errc::network_down:
        return "Network is down";
    case std::errc::network_unreachable:
        return "Network is unreachable";
    case std::errc::no_such_device:
        return "No such device";
    case std::errc::no_such_device_or_address:
        return "No such device or address";
    case std::errc::no_such_file_or_directory:
        return "No such file or directory";
    case std::errc::no_space_on_device:
        return "No space left on device";
    case std::errc::not_a_directory:
        return "Not a directory";
    case std::errc::not_connected:
        return "Transport endpoint is not connected";
    case std::errc::not_supported:
        return "Operation not supported";
    case std::errc::operation_would_block:
        return "Resource temporarily unavailable";
    case std::errc::permission_denied:
        return "Permission denied";
    case std::errc::timed_out:
        return "Connection timed out";
    default:
        return nullptr;
    }
}
#endif

} // namespace

std::string TextoDoErro(std::error_code codigo) {
#ifdef _WIN32
    // The category check matters because the same number means another error in the system
    // category; only values of the generic category are std::errc values.
    if (codigo.category() == std::generic_category())
        if (const char* texto = TextoPosix(static_cast<std::errc>(codigo.value())))
            return texto;
#endif
    return codigo.message();
}

} // namespace platform
