// Injected by the GTK backend into web views. An arrow function of the bridge's limits
// (page_bridge.h), which the backend calls with the numbers, so that C++ and script hold one
// value for each limit.
//
// Our world's side of window.external, in every frame: takes the frame's calls and posts them
// with what this world reads of the frame. self.origin is the frame's own origin ("null" in
// sandboxed and data: frames); location.ancestorOrigins lists those of the frames around it.
// The listener captures and is added before any page script runs, so it hears every call. Calls
// of frames nested deeper than the bridge takes are not sent.
((maxAncestors) => {
  const handler = window.webkit.messageHandlers.kelvarinExternal;
  addEventListener('kelvarin-external', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    let call;
    try {
      call = JSON.parse(detail);
    } catch (error) {
      return;
    }
    if (call === null || typeof call !== 'object') return;
    const ancestors = Array.from(location.ancestorOrigins);
    if (ancestors.length > maxAncestors) return;
    handler.postMessage({
      kind: 'external',
      method: call.method,
      args: call.args,
      top: window === window.top,
      origin: self.origin,
      ancestors,
    });
  }, true);
})
