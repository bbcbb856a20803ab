// Reports every key press the page receives to the server that served it, as
// GET /key?page=<page>&k=<KeyboardEvent.key>. keepalive lets the report out even when the
// press starts a navigation away from the page. Once listening, the page says so with
// GET /ready?page=<page>, so that a test presses keys only when they can be reported.
// With ?busy=<ms> in its address the page keeps its thread busy that long on every key press,
// as a game page busy with its frames does: the keys pressed meanwhile wait for it.
(function () {
  var page = document.documentElement.dataset.page;
  var busy = Number(new URLSearchParams(location.search).get("busy")) || 0;
  window.addEventListener("keydown", function (event) {
    for (var until = performance.now() + busy; performance.now() < until;) {}
    fetch("/key?page=" + encodeURIComponent(page) + "&k=" + encodeURIComponent(event.key),
          {keepalive: true, cache: "no-store"});
  }, true);
  fetch("/ready?page=" + encodeURIComponent(page), {cache: "no-store"});
})();
