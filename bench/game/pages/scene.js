// Runs a scene's draw(time) on every animation frame; after ?warm= seconds counts the frames of
// the next ?seconds= seconds, reports GET /fps?run=&scene=&fps=, then goes on to ?next= (the
// same query) or reports /done?run=.
function runScene(scene, draw) {
  const query = new URLSearchParams(location.search);
  const warm = Number(query.get("warm") || 1) * 1000;
  const seconds = Number(query.get("seconds") || 3) * 1000;
  const report = (path) => fetch(path, {cache: "no-store"});
  let start = null;
  let counted = 0;
  let countFrom = null;
  function frame(now) {
    if (start === null) start = now;
    draw(now);
    if (countFrom === null && now - start >= warm) countFrom = now;
    if (countFrom !== null) {
      if (now - countFrom >= seconds) {
        const fps = counted * 1000 / (now - countFrom);
        report(`/fps?run=${query.get("run")}&scene=${scene}&fps=${fps.toFixed(2)}` +
               `&size=${innerWidth}x${innerHeight}x${devicePixelRatio}`).then(() => {
          const next = query.get("next");
          if (next) {
            query.delete("next");
            location.href = `${next}?${query}`;
          } else {
            report(`/done?run=${query.get("run")}`);
          }
        });
        return;
      }
      counted += 1;
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
}
