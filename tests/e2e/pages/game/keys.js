// Reports every key press the page receives to the server that served it, as
// GET /key?page=<page>&k=<KeyboardEvent.key>. keepalive lets the report out even when the
// press starts a navigation away from the page. Once listening, the page says so with
// GET /ready?page=<page>, so that a test presses keys only when they can be reported.
(function () {
  var page = document.documentElement.dataset.page;
  window.addEventListener("keydown", function (event) {
    fetch("/key?page=" + encodeURIComponent(page) + "&k=" + encodeURIComponent(event.key),
          {keepalive: true, cache: "no-store"});
  }, true);
  fetch("/ready?page=" + encodeURIComponent(page), {cache: "no-store"});
})();
