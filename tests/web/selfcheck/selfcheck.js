// Draws a test pattern with WebGL2, compiles add.wasm from the network, and keeps
// what input arrives, then publishes it all as window.selfCheck for the harness
// (tests/web/browser_check.py) to read.
"use strict";

const result = {
  webgl2: false,
  renderer: "",
  centrePixel: null,
  wasm: false,
  wasmError: "",
  isolated: self.crossOriginIsolated === true,
  sharedMemory: typeof SharedArrayBuffer === "function",
  input: { touches: 0, pen: 0, maxPressure: 0 },
};

const canvas = document.getElementById("view");

function drawPattern(gl) {
  const vertexSource = `#version 300 es
    in vec2 position;
    out vec2 uv;
    void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }`;
  // A gradient under a checkerboard: anything but a flat picture.
  const fragmentSource = `#version 300 es
    precision highp float;
    in vec2 uv;
    out vec4 colour;
    void main() {
      float check = mod(floor(uv.x * 8.0) + floor(uv.y * 6.0), 2.0);
      colour = vec4(uv.x, uv.y, 0.3 + 0.5 * check, 1.0);
    }`;
  const compile = (type, source) => {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    return shader;
  };
  const program = gl.createProgram();
  gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexSource));
  gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentSource));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  const vao = gl.createVertexArray();  // WebGL2 only
  gl.bindVertexArray(vao);
  const at = gl.getAttribLocation(program, "position");
  gl.enableVertexAttribArray(at);
  gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.useProgram(program);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  const pixel = new Uint8Array(4);
  gl.readPixels(canvas.width >> 1, canvas.height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  result.centrePixel = Array.from(pixel);
}

function startGraphics() {
  canvas.width = Math.max(1, Math.round(canvas.clientWidth * devicePixelRatio));
  canvas.height = Math.max(1, Math.round(canvas.clientHeight * devicePixelRatio));
  const gl = canvas.getContext("webgl2", { preserveDrawingBuffer: true });
  if (!gl) {
    // Said in words rather than left as a blank canvas.
    canvas.style.display = "none";
    document.getElementById("missing").style.display = "block";
    return;
  }
  result.webgl2 = true;
  // The renderer behind the browser's generic name, when the browser tells it.
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  result.renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  drawPattern(gl);
}

async function loadModule() {
  try {
    const { instance } = await WebAssembly.instantiateStreaming(fetch("add.wasm"));
    result.wasm = instance.exports.add(2, 3) === 5;
  } catch (e) {
    result.wasmError = String(e);
  }
}

canvas.addEventListener("touchstart", (e) => { result.input.touches += e.changedTouches.length; e.preventDefault(); },
                        { passive: false });
canvas.addEventListener("pointermove", (e) => {
  if (e.pointerType !== "pen") return;
  result.input.pen += 1;
  result.input.maxPressure = Math.max(result.input.maxPressure, e.pressure);
});

async function run() {
  try {
    startGraphics();
  } catch (e) {
    result.renderer = "error: " + e;
  }
  await loadModule();
  window.selfCheck = result;
  document.title = "checked";
}

run();
