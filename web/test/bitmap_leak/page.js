// Shows the frames a worker sends as ImageBitmaps, as the game's page did,
// and counts them. ?mode= picks what the worker does (see worker.js); with
// ?close the page closes each bitmap at once instead of showing it.
//   node web/server.mjs --root web/test/bitmap_leak, then open ?mode=blocking-post
'use strict';
const params = new URLSearchParams(location.search);
const mode = params.get('mode') || 'blocking-post';
const canvas = document.getElementById('canvas');
const view = canvas.getContext('bitmaprenderer');
const worker = new Worker('worker.js');
window.framesShown = 0;
worker.onmessage = (event) => {
  if (params.has('close')) event.data.frame.close();
  else view.transferFromImageBitmap(event.data.frame);
  window.framesShown++;
  document.getElementById('status').textContent = `${mode}: ${window.framesShown} frames`;
};
worker.postMessage({ mode, width: canvas.width, height: canvas.height });
