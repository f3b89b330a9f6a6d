// The web host's calls into JavaScript (linked with --js-library). Those
// marked __proxy run on the browser's main thread, where the page lives (the
// page defines the Module.velkor* functions in web/page.js); the others run
// on the calling thread.
mergeInto(LibraryManager.library, {
  // ---- GL: a WebGL 2 context of the engine thread's own, on an OffscreenCanvas ----
  // Returns the context's handle, current on the calling thread, or 0.
  velkor_web_create_gl_context__deps: ['$GL'],
  velkor_web_create_gl_context__sig: 'iii',
  velkor_web_create_gl_context: function(width, height) {
    if (typeof OffscreenCanvas == 'undefined') return 0;
    var canvas = new OffscreenCanvas(width, height);
    var handle = GL.createContext(canvas, {
      majorVersion: 2,
      minorVersion: 0,
      alpha: false,  // the game's pixels are opaque on the page
      depth: false,
      stencil: false,
      antialias: false,
      premultipliedAlpha: true,
      preserveDrawingBuffer: false,
      powerPreference: 'default',
      failIfMajorPerformanceCaveat: false,
      enableExtensionsByDefault: true,
    });
    if (!handle) return 0;
    GL.makeContextCurrent(handle);
    return handle;
  },

  velkor_web_resize_gl_canvas__sig: 'vii',
  velkor_web_resize_gl_canvas: function(width, height) {
    GLctx.canvas.width = width;
    GLctx.canvas.height = height;
  },

  // The frame drawn so far, read into `pixels` (width * height RGBA, bottom
  // row first). No ImageBitmap: chromium gives back the memory of one taken
  // from an OffscreenCanvas only once this thread runs its event loop, which
  // it never does (see web/test/bitmap_leak/).
  velkor_web_read_frame__sig: 'iiii',
  velkor_web_read_frame: function(pixels, width, height) {
    if (width <= 0 || height <= 0) return 0;
    GLctx.readPixels(0, 0, width, height, GLctx.RGBA, GLctx.UNSIGNED_BYTE, HEAPU8, pixels);
    return 1;
  },

  // Announces a frame read by velkor_web_read_frame to the page.
  velkor_web_send_frame__sig: 'viii',
  velkor_web_send_frame: function(pixels, width, height) {
    postMessage({'velkorFrame': {'pixels': pixels, 'width': width, 'height': height}});
  },

  // Main thread: frames from `thread` go to the page as an ImageData (top row
  // first, one kept per size and reused), which the page draws at once; each
  // is counted as shown in the 32-bit word at `shownCounter`, which frees its
  // buffer for the engine thread.
  velkor_web_receive_frames__deps: ['$PThread'],
  velkor_web_receive_frames__proxy: 'sync',
  velkor_web_receive_frames__sig: 'vii',
  velkor_web_receive_frames: function(thread, shownCounter) {
    var worker = PThread.pthreads[thread].worker;
    var pthreadMessages = worker.onmessage;
    var image = null;
    worker.onmessage = function(event) {
      var frame = event.data && event.data['velkorFrame'];
      if (!frame) {
        pthreadMessages(event);
        return;
      }
      var width = frame['width'];
      var height = frame['height'];
      if (!image || image.width !== width || image.height !== height) image = new ImageData(width, height);
      var rowBytes = width * 4;
      for (var row = 0; row < height; ++row) {
        var from = frame['pixels'] + (height - 1 - row) * rowBytes;
        image.data.set(HEAPU8.subarray(from, from + rowBytes), row * rowBytes);
      }
      Atomics.add(HEAP32, shownCounter >> 2, 1);
      if (Module['velkorShowFrame']) Module['velkorShowFrame'](image);
    };
  },

  // ---- Sound ----
  velkor_web_attach_audio__proxy: 'async',
  velkor_web_attach_audio__sig: 'viiiiii',
  velkor_web_attach_audio: function(samples, flags, bufferCount, framesPerBuffer, channels, framesPerSecond) {
    if (!Module['velkorAttachAudio']) return;
    Module['velkorAttachAudio']({
      memory: wasmMemory.buffer,
      samples: samples,
      flags: flags,
      bufferCount: bufferCount,
      framesPerBuffer: framesPerBuffer,
      channels: channels,
      framesPerSecond: framesPerSecond,
    });
  },

  velkor_web_detach_audio__proxy: 'async',
  velkor_web_detach_audio__sig: 'v',
  velkor_web_detach_audio: function() {
    if (Module['velkorDetachAudio']) Module['velkorDetachAudio']();
  },

  // ---- The fatal path ----
  velkor_web_show_fatal__proxy: 'sync',
  velkor_web_show_fatal__sig: 'vi',
  velkor_web_show_fatal: function(text) {
    if (Module['velkorShowFatal']) Module['velkorShowFatal'](UTF8ToString(text));
  },
});
