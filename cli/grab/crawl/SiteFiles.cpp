/*
 * Fetches one small file over HTTP in a blocking call, bounded in time and size. A session is made
 * for each call, the headers are awaited first, and the body is then read in chunks until it ends,
 * grows past the limit or runs out of time. Failures come back as text in the answer.
 */
#include "cli/grab/crawl/SiteFiles.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

template <typename T>
struct Unref {
    // unique_ptr does not call its deleter for a null pointer, so a stream that was not opened
    // needs no check here.
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref<T>>;

gboolean AcceptCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags, gpointer) { return TRUE; }

}  // namespace

SiteFileAnswer FetchSiteFile(const std::string& address, const SiteFileRequest& request) {
    SiteFileAnswer answer;
    const Owned<SoupSession> session(soup_session_new());
    // These time-outs restart with activity, so a server sending a byte now and then would not
    // trip them; the deadline below bounds the total.
    soup_session_set_timeout(session.get(), static_cast<guint>(request.Limit.count()));
    soup_session_set_idle_timeout(session.get(), static_cast<guint>(request.Limit.count()));
    if (!request.UserAgent.empty()) {
        soup_session_set_user_agent(session.get(), request.UserAgent.c_str());
    }
    SoupMessage* raw = soup_message_new("GET", address.c_str());
    if (raw == nullptr) {
        answer.Failure = "not an address";
        return answer;
    }
    const Owned<SoupMessage> message(raw);
    SoupMessageHeaders* headers = soup_message_get_request_headers(raw);
    for (const HttpHeader& header : request.Headers) {
        // Replace, not append: a header given twice is sent once, with its last value.
        soup_message_headers_replace(headers, header.Name.c_str(), header.Value.c_str());
    }
    if (request.AcceptAnyCertificate) {
        // Has to be connected before sending, since the signal is raised during the TLS handshake.
        g_signal_connect(raw, "accept-certificate", G_CALLBACK(AcceptCertificate), nullptr);
    }
    const Owned<GCancellable> cancellable(g_cancellable_new());
    const auto deadline = Steady::now() + request.Limit;
    GError* error = nullptr;
    // Returns once the final answer's headers are in; the body is still to be read from the
    // stream.
    const Owned<GInputStream> stream(soup_session_send(session.get(), raw, cancellable.get(), &error));
    if (!stream) {
        answer.Failure = error != nullptr ? error->message : "no answer";
        g_clear_error(&error);
        return answer;
    }
    answer.HttpStatus = static_cast<int>(soup_message_get_status(raw));
    const char* type = soup_message_headers_get_content_type(soup_message_get_response_headers(raw), nullptr);
    answer.ContentType = type != nullptr ? type : "";
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) {
            answer.Failure = "no whole answer within " + std::to_string(request.Limit.count()) + " s";
            break;
        }
        // Each read is bounded by the session's time-out, the whole by the deadline.
        const gssize count =
            g_input_stream_read(stream.get(), buffer, sizeof buffer, cancellable.get(), &error);
        if (count < 0) {
            answer.Failure = error != nullptr ? error->message : "the answer broke off";
            g_clear_error(&error);
            break;
        }
        if (count == 0) {
            break;
        }
        // Cannot underflow, because the append below adds at most room bytes.
        const std::size_t room = request.MostBytes - answer.Body.size();
        answer.Body.append(buffer, std::min(room, static_cast<std::size_t>(count)));
        // A file of exactly MostBytes is whole: it fills the room, and the next read returns 0.
        // One byte more finds no room and sets Cut.
        if (static_cast<std::size_t>(count) > room) {
            answer.Cut = true;
            break;
        }
    }
    g_input_stream_close(stream.get(), nullptr, nullptr);
    return answer;
}

}  // namespace quoralt
