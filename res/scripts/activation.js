// Injected by the GTK backend into web views. An arrow function of the bridge's limits
// (page_bridge.h), which the backend calls with the numbers, so that C++ and script hold one
// value for each limit.
//
// Our world's report of the user's first press (a button or a key) in each frame other than the
// top document: the engine lets a frame of another site navigate the top only after one, so the
// program learns of every frame that could have (TopDocumentTrust). Only presses the engine
// dispatched count (isTrusted); the listeners capture and are added before any page script runs,
// so page script can neither hide a press from them nor make one up. A frame nested deeper than
// the bridge takes is reported with no ancestors, which no site's frames have.
((maxAncestors) => {
  if (window === window.top) return;
  const handler = window.webkit.messageHandlers.kelvarinActivation;
  const report = (event) => {
    if (!event.isTrusted) return;
    removeEventListener('pointerdown', report, true);
    removeEventListener('keydown', report, true);
    const ancestors = Array.from(location.ancestorOrigins);
    handler.postMessage({
      kind: 'activation',
      origin: self.origin,
      ancestors: ancestors.length > maxAncestors ? [] : ancestors,
    });
  };
  addEventListener('pointerdown', report, true);
  addEventListener('keydown', report, true);
})
