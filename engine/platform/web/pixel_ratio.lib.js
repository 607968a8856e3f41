// The device pixel ratio that SDL sizes the canvas by, capped at Module.tdPixelRatioCap (the
// engine sets it from the "MaxPixelRatio" preference when the window opens): the canvas fills
// the page at the device's sharpness up to that ratio, and no further.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['tdPixelRatioCap'];
    return typeof cap == 'number' && cap > 0 ? Math.min(ratio, cap) : ratio;
  },
});
