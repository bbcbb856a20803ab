// Whether the top document of a view that offers window.external is the launcher page's own
// doing: the page the program loaded, or one that page (or a frame of its site) went to. A page
// that a frame of another site brought into the top (an advertisement that sets top.location
// after a click in it) is not: neither its window.external calls nor its navigations count.
//
// The engine says nothing of which frame starts a navigation of the top, so this is read from
// what it does tell, each of which page script cannot forge:
//  - the Referer of the top document's request: the address of the document that started the
//    navigation (a frame of another site gives its own; a page can leave it out, never fake it);
//  - without a Referer (a page's no-referrer policy, rel=noreferrer links, https to http), who
//    could have started it: the engine lets a frame of another site navigate the top only after
//    the user pressed a button or key in that frame, and the program's own script world sees
//    every such press. Without any, the navigation is the page's own.
// What stays ambiguous: a navigation without a Referer after the user pressed in a frame of
// another site counts as that frame's, even when the launcher page started it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/api/message.h"
#include "platform/api/web_view_backend.h"

namespace platform {

class TopDocumentTrust {
 public:
  // `own_frames` tells frames of the page's own site, which may navigate the top as the page
  // itself does, from the others.
  explicit TopDocumentTrust(FrameRule own_frames) : own_frames_(std::move(own_frames)) {}

  // The program loads the view's address itself (the configured launcher page): the next top
  // document is trusted.
  void OnOwnLoad() { own_load_pending_ = true; }
  // The user pressed a button or key in `frame`, a frame other than the top document.
  void OnFrameActivated(const ScriptCaller& frame);
  // The response for the next top document arrived: for `uri`, whose request had `referrer`
  // (empty when none).
  void OnTopResponse(std::string_view uri, std::string_view referrer);
  // The top document is now `uri`. The program's own error page, which stands in for a load
  // that failed, is no top document here.
  void OnTopCommitted(std::string uri);

  // Whether the top document's window.external calls and navigations count.
  bool Trusted() const { return trusted_; }

 private:
  FrameRule own_frames_;
  bool trusted_ = false;  // nothing counts before the program's own page
  std::string top_uri_;
  bool own_load_pending_ = false;
  bool response_seen_ = false;  // for the top document on its way
  bool pending_trust_ = false;  // its trust
  bool foreign_frame_activated_ = false;
};

}  // namespace platform
