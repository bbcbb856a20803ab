// Injected by the GTK backend into web views. An arrow function of the bridge's limits
// (page_bridge.h), which the backend calls with the numbers, so that C++ and script hold one
// value for each limit.
//
// Reports each document when it starts, in every frame, and again when it comes back from the
// back-forward cache (no new document starts then).
((maxText) => {
  const handler = window.webkit.messageHandlers.kelvarinNavigation;
  const report = () => {
    const url = location.href;
    if (url.length > maxText) return;
    handler.postMessage({kind: 'navigate', top: window === window.top, url});
  };
  report();
  addEventListener('pageshow', (event) => { if (event.persisted) report(); });
})
