// Shows the frames a worker sends as ImageBitmaps, as the game's page does,
// and counts them. ?mode= picks what the worker does (see worker.js).
'use strict';
const mode = new URLSearchParams(location.search).get('mode') || 'blocking-post';
const canvas = document.getElementById('canvas');
const view = canvas.getContext('bitmaprenderer');
const worker = new Worker('worker.js');
window.framesShown = 0;
worker.onmessage = (event) => {
  view.transferFromImageBitmap(event.data.frame);
  window.framesShown++;
  document.getElementById('status').textContent = `${mode}: ${window.framesShown} frames`;
};
worker.postMessage({ mode, width: canvas.width, height: canvas.height });
