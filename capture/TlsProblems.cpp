/*
 * Turns certificate flags into words through a fixed table, whose order is the order of the words:
 * an unknown issuer and an expired date give "unknown issuer, expired".
 */
#include "capture/TlsProblems.h"

#include <utility>

namespace quoralt {

std::string TlsProblemText(GTlsCertificateFlags problems) {
    static const std::pair<GTlsCertificateFlags, const char*> Words[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, "unknown issuer"},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, "issued for another host"},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not valid yet"},
        {G_TLS_CERTIFICATE_EXPIRED, "expired"},
        {G_TLS_CERTIFICATE_REVOKED, "revoked"},
        {G_TLS_CERTIFICATE_INSECURE, "insecure algorithm"},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, "unreadable"},
    };
    std::string text;
    for (const auto& [flag, words] : Words) {
        if ((problems & flag) != 0) {
            text += (text.empty() ? "" : ", ") + std::string(words);
        }
    }
    // Empty when no flag is set or the table has no words for it.
    return text.empty() ? "unknown problem" : text;
}

}  // namespace quoralt
