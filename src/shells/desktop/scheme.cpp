/*
 * Serves the application's embedded assets under its own URI scheme and keeps the web view on it.
 * register_app_scheme marks the scheme secure and CORS-enabled and routes its requests to serve,
 * which answers from find_asset or with a 404. finish wraps the bytes in a response that carries
 * the content type, the content security policy and nosniff. keep_view_in_app connects
 * decide_policy, which lets through only navigations to app URIs.
 */
#include "shells/desktop/scheme.hpp"

#include <string>

#include "lib/log.hpp"
#include "logic/redact.hpp"
#include "shells/desktop/assets.hpp"
#include "shells/desktop/gobject_ptr.hpp"

namespace brivel::desktop {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";

void finish(WebKitURISchemeRequest* request, int status, std::string_view bytes,
            std::string_view mime_type) {
  // Embedded bytes live as long as the process, so the stream reads them in place; a 404 body
  // is a literal.
  auto stream = adopt(g_memory_input_stream_new_from_data(
      bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
  auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(bytes.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  const std::string type(mime_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // Once headers are set, WebKit takes the type from them too, so they repeat it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The response takes over the headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const gchar* uri = webkit_uri_scheme_request_get_uri(request);
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  std::optional<Asset> asset;
  // A request whose full URI is not an app URI gets the 404 even when its path names an asset.
  if (is_app_uri(uri != nullptr ? uri : "")) asset = find_asset(path != nullptr ? path : "");
  if (!asset) {
    log::warn(kLogTarget, "asset not found", {{"uri", uri != nullptr ? uri : ""}});
    finish(request, 404, "not found", "text/plain");
    return;
  }
  finish(request, 200, asset->bytes, asset->mime_type);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves response decisions to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  // Navigation and new-window decisions both reach this cast; a new-window request is refused even
  // for an app URI.
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(
      webkit_navigation_policy_decision_get_navigation_action(navigation));
  const gchar* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      is_app_uri(uri != nullptr ? uri : "")) {
    webkit_policy_decision_use(decision);
  } else {
    // Only the scheme: the rest of an address a page tried to reach may carry a secret.
    log::warn(kLogTarget, "navigation refused", {{"uri", redact_uri(uri != nullptr ? uri : "")}});
    webkit_policy_decision_ignore(decision);
  }
  // TRUE tells WebKit the decision has been made here.
  return TRUE;
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  std::string scheme(kAppScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the scheme secure lets its pages count as a secure context; CORS-enabled lets pages
  // make cross-origin requests to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
}

void keep_view_in_app(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
}

}  // namespace brivel::desktop
