// The painting page's timelapse player: it reads the painting's stroke logs (the layout of
// docs/stroke-log.md) and replays them on a canvas element, the first painter's part from
// a blank canvas, a card naming the second painter, then the second part over the
// step-one picture, with pause, speed, skip and a download of the replay as a WebM video
// recorded from the canvas. The browser draws dabs as round marks and fills without
// patterns, so a replay here follows the game's closely but not pixel for pixel; each part
// ends on the uploaded picture itself.
#include "server/handlers.h"

namespace server {

// Hands out the player's JavaScript as one constant string. A click on play fetches the stroke
// logs and pictures together, parse turns each log into a list of operations, and part replays
// them in order through dab and apply. Drawing, undo and redo share the canvas and the history
// array; the buttons steer the wait loops through speed, paused and skipping. For a step-two
// painting the first log comes from the data-log address plus '/1' and the second from the address
// itself. A log that fails to load becomes null, and its part shows only its pictures.
const std::string& TimelapseScript() {
    // Built on the first call and kept until the process ends. vint joins 7-bit groups, lowest
    // first, by multiplying, because JavaScript's shifts work on 32 bits: bytes 172 and 2 give 44
    // + 2 * 128 = 300. svar restores signs, 3 to -2 and 4 to 2, and these steps are summed into
    // positions. Positions run from 0 to 65535 with y upwards, so Y(65535) is the canvas top. A
    // gap is capped at one second before speed divides it: 3000 ms at 4x waits 250 ms. remember
    // drops the undone pictures past `at` before adding one, so a new stroke ends redo.
    static const std::string script = R"JS('use strict';
(function () {
  const canvas = document.getElementById('timelapse');
  if (!canvas || !window.DataView) return;
  const ctx = canvas.getContext('2d');
  const N = canvas.width;
  const data = canvas.dataset;
  const $ = (id) => document.getElementById(id);

  function parse(buffer) {
    const v = new DataView(buffer);
    let p = 0;
    const u8 = () => v.getUint8(p++);
    const u16 = () => { const x = v.getUint16(p, true); p += 2; return x; };
    const vint = () => { let x = 0, s = 0, b; do { b = u8(); x += (b & 127) * Math.pow(2, s); s += 7; } while (b & 128); return x; };
    const svar = () => { const z = vint(); return z % 2 ? -(z + 1) / 2 : z / 2; };
    const rgba = () => [u8(), u8(), u8(), u8()];
    if (String.fromCharCode(u8(), u8(), u8(), u8()) !== 'OPSL' || u8() !== 1) throw new Error('not a stroke log');
    u16(); u16(); p += 32;
    const ops = [];
    for (let n = vint(); n > 0; n--) {
      const op = { kind: u8(), step: vint() };
      if (op.kind === 1) { u8(); const length = vint(); p += length; }
      else if (op.kind === 2) {
        op.color = rgba(); op.size = u16(); u8(); const pressure = u8() & 1;
        op.dabs = []; let x = 0, y = 0;
        for (let d = vint(); d > 0; d--) { const step = vint(); x += svar(); y += svar(); op.dabs.push({ step, x, y, pressure: pressure ? u8() : 255 }); }
      } else if (op.kind === 3) { op.color = rgba(); op.size = u16(); u8(); op.from = [u16(), u16()]; op.to = [u16(), u16()]; }
      else if (op.kind === 4) { op.color = rgba(); u8(); const f = u8(); op.global = (f & 2) !== 0; op.from = [u16(), u16()]; }
      else if (op.kind === 5) { op.color = rgba(); u8(); u8(); op.outline = []; let x = 0, y = 0; for (let d = vint(); d > 0; d--) { x += svar(); y += svar(); op.outline.push([x, y]); } }
      ops.push(op);
    }
    return ops;
  }

  const X = (u) => u / 65535 * N, Y = (u) => (1 - u / 65535) * N;
  const css = (c) => 'rgba(' + c[0] + ',' + c[1] + ',' + c[2] + ',' + c[3] / 255 + ')';
  let history = [], at = 0;
  function remember() { history = history.slice(0, at + 1); history.push(ctx.getImageData(0, 0, N, N)); at = history.length - 1; }
  function fill(op) {
    const img = ctx.getImageData(0, 0, N, N), px = img.data;
    const sx = Math.min(N - 1, Math.floor(X(op.from[0]))), sy = Math.min(N - 1, Math.floor(Y(op.from[1])));
    const i0 = (sy * N + sx) * 4, t = [px[i0], px[i0 + 1], px[i0 + 2], px[i0 + 3]];
    const same = (i) => px[i] === t[0] && px[i + 1] === t[1] && px[i + 2] === t[2] && px[i + 3] === t[3];
    if (t.every((c, k) => c === op.color[k])) return;
    const paint = (i) => { px[i] = op.color[0]; px[i + 1] = op.color[1]; px[i + 2] = op.color[2]; px[i + 3] = op.color[3]; };
    if (op.global) { for (let i = 0; i < px.length; i += 4) if (same(i)) paint(i); }
    else {
      const stack = [sx, sy];
      while (stack.length) {
        const y = stack.pop(), x = stack.pop();
        if (x < 0 || y < 0 || x >= N || y >= N) continue;
        const i = (y * N + x) * 4;
        if (!same(i)) continue;
        paint(i); stack.push(x + 1, y, x - 1, y, x, y + 1, x, y - 1);
      }
    }
    ctx.putImageData(img, 0, 0);
  }
  function dab(op, d) {
    const r = Math.max(0.5, op.size / 65535 * N * d.pressure / 255 / 2);
    ctx.fillStyle = css(op.color); ctx.beginPath(); ctx.arc(X(d.x), Y(d.y), r, 0, 2 * Math.PI); ctx.fill();
  }
  function apply(op) {
    if (op.kind === 3) { ctx.strokeStyle = css(op.color); ctx.lineWidth = op.size / 65535 * N; ctx.beginPath(); ctx.moveTo(X(op.from[0]), Y(op.from[1])); ctx.lineTo(X(op.to[0]), Y(op.to[1])); ctx.stroke(); }
    else if (op.kind === 4) fill(op);
    else if (op.kind === 5) { ctx.fillStyle = css(op.color); ctx.beginPath(); op.outline.forEach((q, i) => i ? ctx.lineTo(X(q[0]), Y(q[1])) : ctx.moveTo(X(q[0]), Y(q[1]))); ctx.closePath(); ctx.fill(); }
    else if (op.kind === 6) { if (at > 0) { at--; ctx.putImageData(history[at], 0, 0); } return; }
    else if (op.kind === 7) { if (at + 1 < history.length) { at++; ctx.putImageData(history[at], 0, 0); } return; }
    else if (op.kind === 8) { const img = ctx.getImageData(0, 0, N, N); ctx.save(); ctx.setTransform(-1, 0, 0, 1, N, 0); ctx.drawImage(toCanvas(img), 0, 0); ctx.restore(); }
    else if (op.kind === 9) { ctx.fillStyle = '#fff'; ctx.fillRect(0, 0, N, N); }
    else if (op.kind !== 2) return;
    remember();
  }
  function toCanvas(img) { const c = document.createElement('canvas'); c.width = c.height = N; c.getContext('2d').putImageData(img, 0, 0); return c; }
  const picture = (src) => new Promise((ok) => { if (!src) return ok(null); const i = new Image(); i.onload = () => ok(i); i.onerror = () => ok(null); i.src = src; });
  const log = (url) => fetch(url).then((r) => r.ok ? r.arrayBuffer() : null).then((b) => b ? parse(b) : null).catch(() => null);

  let speed = 4, paused = false, skipping = false;
  const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
  async function hold(ms) { let left = ms; while (left > 0 && !skipping) { if (!paused) left -= 16; await sleep(16); } skipping = false; }
  async function wait(ms) {
    let left = Math.min(ms, 1000) / speed;
    while (left > 0 && !skipping) { if (!paused) left -= 16; await sleep(16); }
  }
  async function part(ops, start, end, name) {
    $('timelapse-painter').textContent = 'painted by ' + name;
    ctx.fillStyle = '#fff'; ctx.fillRect(0, 0, N, N);
    if (start) ctx.drawImage(start, 0, 0, N, N);
    history = []; at = 0; remember();
    skipping = false;
    for (const op of ops || []) {
      if (skipping) break;
      await wait(op.step);
      if (op.kind === 2) { for (let k = 0; k < op.dabs.length && !skipping; k++) { if (k && op.dabs[k].step) await wait(op.dabs[k].step); dab(op, op.dabs[k]); } }
      apply(op);
    }
    if (end) ctx.drawImage(end, 0, 0, N, N);
    skipping = false;
    await wait(1000);
  }
  async function play() {
    $('timelapse-controls').hidden = false;
    const two = data.step === '2';
    const [first, second, stepOne, finished] = await Promise.all([
      log(data.log + (two ? '/1' : '')), two ? log(data.log) : null, picture(data.stepOne), picture(data.finished)]);
    await part(first, null, two ? stepOne : finished, data.first);
    if (two) {
      ctx.fillStyle = 'rgba(235,235,235,0.92)'; ctx.fillRect(0, N / 2 - 50, N, 100);
      ctx.fillStyle = '#111'; ctx.font = '28px sans-serif'; ctx.textAlign = 'center'; ctx.fillText(data.second + ' takes over', N / 2, N / 2 + 10);
      await hold(2000);
      await part(second, stepOne, finished, data.second);
    }
    $('timelapse-painter').textContent = 'finished';
  }
  $('timelapse-play').onclick = () => { canvas.hidden = false; $('timelapse-play').hidden = true; play(); };
  $('timelapse-pause').onclick = (e) => { paused = !paused; e.target.textContent = paused ? 'play' : 'pause'; };
  $('timelapse-speed').onchange = (e) => { speed = Number(e.target.value) || 1; };
  $('timelapse-skip').onclick = () => { skipping = true; };
  $('timelapse-download').onclick = () => {
    if (!canvas.captureStream || !window.MediaRecorder) { $('timelapse-painter').textContent = 'this browser cannot record video'; return; }
    const recorder = new MediaRecorder(canvas.captureStream(30), { mimeType: 'video/webm' });
    const parts = [];
    recorder.ondataavailable = (e) => parts.push(e.data);
    recorder.onstop = () => { const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(parts, { type: 'video/webm' })); a.download = 'overpaint-' + data.id + '.webm'; a.click(); };
    canvas.hidden = false; $('timelapse-play').hidden = true; recorder.start();
    play().then(() => recorder.stop());
  };
})();
)JS";
    // Returned by reference, so a call copies nothing. Setting onclick on a missing button would
    // throw and leave the buttons after it dead, so each id here must exist in the markup of
    // HandleViewPage. Data attributes arrive in camel case: data-step-one is read as stepOne. The
    // raw string ends at the first closing parenthesis followed by JS and a double quote, so the
    // script must not contain that sequence. parse takes a kind it has no branch for as having no
    // payload; a new kind that carries one needs a branch, or everything after it is misread.
    return script;
}

}  // namespace server
