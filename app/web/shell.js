// The page side of the web build, linked in front of the game (emcc --pre-js):
// the canvas and its measurements, the save folder kept in IndexedDB, pause
// while the page is hidden, audio started by the first touch, and the frame
// rate with the drawing scale in use. The page's loader (loader.js) has set
// Module up before this runs: the downloads, the start screen, the errors.

// The engine's user data folder under emscripten's HOME (engine/storage/DataPath).
var cgSaveRoot = '/home/web_user/.local/share';

Module.canvas = document.getElementById('canvas');

// [css width, css height, device pixel ratio, safe-area insets top, right,
// bottom, left, 1 when the main pointer is a finger]: the insets come from
// env(safe-area-inset-*) through the padding of a hidden probe element (index.html).
Module.cgViewport = function() {
  var r = Module.canvas.getBoundingClientRect();
  var probe = document.getElementById('cg-safe-area');
  var s = probe ? getComputedStyle(probe) : null;
  function inset(side) { return s ? (parseFloat(s[side]) || 0) : 0; }
  return [r.width, r.height, window.devicePixelRatio || 1,
          inset('paddingTop'), inset('paddingRight'), inset('paddingBottom'), inset('paddingLeft'),
          window.matchMedia && matchMedia('(pointer: coarse)').matches ? 1 : 0];
};

Module.preRun = (Module.preRun || []).concat([function() {
  FS.mkdirTree(cgSaveRoot);
  FS.mount(IDBFS, {}, cgSaveRoot);
  addRunDependency('cg-saves');
  FS.syncfs(true, function(err) {
    if (err) console.error('Web: cannot read the saved data (' + err + '); starting without it');
    removeRunDependency('cg-saves');
  });
}]);

// Every atomic write ends with a folder flush, which calls this: the folder
// goes to IndexedDB right away. Writes made while one persist is running are
// gathered into one more persist after it.
var cgPersisting = false, cgPersistAgain = false;
Module.cgPersisted = 0;
Module.cgPersist = function() {
  if (cgPersisting) { cgPersistAgain = true; return; }
  cgPersisting = true;
  FS.syncfs(false, function(err) {
    cgPersisting = false;
    if (err) console.error('Web: saving to IndexedDB failed (' + err + ')');
    else Module.cgPersisted++;
    if (cgPersistAgain) { cgPersistAgain = false; Module.cgPersist(); }
  });
};

// Browsers start audio only from a gesture; SDL's audio context waits
// suspended until the first touch (or key) resumes it.
var cgGestured = false;
function cgAudioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
function cgGesture() {
  cgGestured = true;
  var c = cgAudioContext();
  if (c && c.state !== 'running' && document.visibilityState !== 'hidden') {
    c.resume().then(function() { if (c.state === 'running') console.log('Web: audio started'); }, function() {});
  }
}
['pointerdown', 'touchend', 'keydown'].forEach(function(type) {
  window.addEventListener(type, cgGesture, { capture: true, passive: true });
});

document.addEventListener('visibilitychange', function() {
  var hidden = document.visibilityState === 'hidden';
  if (Module.calledRun && Module._cg_set_hidden) Module._cg_set_hidden(hidden ? 1 : 0);
  var c = cgAudioContext();
  if (c) {
    if (hidden) c.suspend().catch(function() {});
    else if (cgGestured) c.resume().catch(function() {});
  }
});

// Frames drawn so far, the game's clock, when the first frame was, and the
// frame rate over the last second beside the drawing scale (drawn pixels per
// CSS pixel) it was drawn at; a change of scale is logged with the rate.
Module.cgFrames = 0;
Module.cgTime = 0;
Module.cgFps = 0;
Module.cgScale = 0;
var cgRateFrom = { at: 0, frame: 0 };
Module.cgOnFrame = function(n, gameTime, scale) {
  Module.cgFrames = n;
  Module.cgTime = gameTime;
  var now = performance.now();
  if (n === 1) {
    Module.cgFirstFrameMs = now;
    cgRateFrom = { at: now, frame: 1 };
    console.log('Web: first frame after ' + Math.round(now) + ' ms');
  } else if (now - cgRateFrom.at >= 1000) {
    Module.cgFps = (n - cgRateFrom.frame) * 1000 / (now - cgRateFrom.at);
    cgRateFrom = { at: now, frame: n };
  }
  if (scale !== Module.cgScale) {
    if (Module.cgScale) console.log('Web: drawing at ' + scale + 'x (was ' + Module.cgScale + 'x at ' + Module.cgFps.toFixed(1) + ' frames/s)');
    Module.cgScale = scale;
  }
};

Module.onAbort = function(what) {
  if (Module.cgFailed) Module.cgFailed('stopped', String(what));
};
