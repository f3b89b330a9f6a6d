// A WebGL 2 context on an OffscreenCanvas of the worker's own, drawing about
// 30 frames a second. Modes:
//   blocking-post   never returns to the event loop (as a game loop on a
//                   thread of its own); each frame goes to the page as an
//                   ImageBitmap (transferToImageBitmap, posted, transferred)
//   blocking-close  never returns; each frame's ImageBitmap is closed here
//   blocking-draw   never returns; draws only, takes no ImageBitmap
//   yielding-post   as blocking-post, but returns to the event loop between
//                   frames (setTimeout)
//   blocking-yield  as blocking-post, but each frame also lets the event loop
//                   run once
'use strict';
let gl = null;
let frame = 0;

function draw() {
  const shade = (frame++ % 60) / 60;
  gl.clearColor(shade, 0.2, 1 - shade, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
}

function busyWait(ms) {
  const until = performance.now() + ms;
  while (performance.now() < until) {}
}

function sendFrame() {
  const bitmap = gl.canvas.transferToImageBitmap();
  postMessage({ frame: bitmap }, [bitmap]);
}

onmessage = (event) => {
  const { mode, width, height } = event.data;
  gl = new OffscreenCanvas(width, height).getContext('webgl2', { alpha: false, antialias: false, depth: false });
  if (mode === 'yielding-post' || mode === 'blocking-yield') {
    const step = () => {
      draw();
      sendFrame();
      if (mode === 'blocking-yield') busyWait(30);
      setTimeout(step, mode === 'blocking-yield' ? 0 : 30);
    };
    step();
    return;
  }
  for (;;) {
    draw();
    if (mode === 'blocking-post') sendFrame();
    else if (mode === 'blocking-close') gl.canvas.transferToImageBitmap().close();
    busyWait(30);
  }
};
