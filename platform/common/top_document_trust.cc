#include "platform/api/top_document_trust.h"

#include <utility>

#include "platform/api/web_address.h"

namespace platform {

void TopDocumentTrust::OnFrameActivated(const ScriptCaller& frame) {
  if (!own_frames_(frame)) foreign_frame_activated_ = true;
}

void TopDocumentTrust::OnTopResponse(std::string_view uri, std::string_view referrer) {
  response_seen_ = true;
  if (own_load_pending_) {
    // The program's load, or the error page's retry of it when it failed.
    pending_trust_ = true;
  } else if (!referrer.empty()) {
    pending_trust_ = trusted_ && IsSameSite(referrer, top_uri_);
  } else if (uri == top_uri_) {
    pending_trust_ = trusted_;  // the page itself once more (a reload): whoever asks for it
  } else {
    pending_trust_ = trusted_ && !foreign_frame_activated_;
  }
}

void TopDocumentTrust::OnTopCommitted(std::string uri) {
  // A document without a response of its own (about:blank, one from the back-forward cache)
  // keeps the trust of the site it stays on.
  trusted_ = response_seen_ ? pending_trust_ : trusted_ && IsSameSite(uri, top_uri_);
  response_seen_ = false;
  own_load_pending_ = false;
  top_uri_ = std::move(uri);
  foreign_frame_activated_ = false;
}

}  // namespace platform
