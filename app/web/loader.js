// The page before the game: it checks for WebGL 2, downloads the wasm and the
// data together with one progress bar (the wasm compiles while it streams
// in), shows the start screen, and turns every failure into a screen that
// says what happened and what to do. The game script (colorgame.js, with
// shell.js in front) is added only once both downloads are whole, so a retry
// starts from a clean page state.
//
// Page parameters: ?scene=NAME starts that scene at once (no start screen);
// ?scale=N pins the drawing resolution (drawn pixels per CSS pixel);
// ?webgl=0 pretends the browser has no WebGL 2.
(function() {
  'use strict';
  var params = new URLSearchParams(location.search);
  var $ = function(id) { return document.getElementById(id); };
  var sizes = (window.cgBuild && cgBuild.sizes) || {};

  function show(id) {
    ['cg-loading', 'cg-start', 'cg-error'].forEach(function(s) { $(s).hidden = s !== id; });
  }
  // kind: 'webgl', 'download' or 'stopped'; the console line is what the browser test waits for.
  function fail(kind, detail) {
    var text = {
      webgl: ['This browser cannot show the game',
              'The game needs WebGL 2, which this browser or device does not offer (or has switched off). ' +
              'Try an up-to-date Chrome, Firefox or Safari, or turn hardware acceleration on.'],
      download: ['The game could not be downloaded',
                 'Check your internet connection, then try again.'],
      stopped: ['The game stopped',
                'Something went wrong inside the game. Reload the page to play again.'],
    }[kind];
    $('cg-error-title').textContent = text[0];
    $('cg-error-text').textContent = text[1];
    var action = $('cg-error-action');
    action.hidden = kind === 'webgl';
    action.textContent = kind === 'download' ? 'Try again' : 'Reload';
    action.onclick = kind === 'download' ? function() { download(); } : function() { location.reload(); };
    show('cg-error');
    console.log('Web: error screen: ' + kind + (detail ? ' (' + detail + ')' : ''));
  }

  if (params.get('webgl') === '0') {
    var getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(type) {
      return /^(webgl2|experimental-webgl2)$/.test(type) ? null : getContext.apply(this, arguments);
    };
  }
  if (!document.createElement('canvas').getContext('webgl2')) { fail('webgl', 'no WebGL 2 context'); return; }

  // Offline play: the service worker keeps the last build (a secure context only: https or 127.0.0.1).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function(e) { console.log('Web: no offline play (' + e + ')'); });
  }

  // Bytes of the wasm and the data so far, against their sizes before compression.
  var total = (sizes['colorgame.wasm'] || 0) + (sizes['colorgame.data'] || 0);
  var got = {};
  function progress(file, n) {
    got[file] = n;
    var sum = (got['colorgame.wasm'] || 0) + (got['colorgame.data'] || 0);
    var share = total ? Math.min(1, sum / total) : 0;
    $('cg-bar-fill').style.width = (100 * share).toFixed(1) + '%';
    $('cg-loading-text').textContent = total
      ? 'Loading the game… ' + Math.floor(100 * share) + '% (' + (sum / 1048576).toFixed(1) + ' of ' +
        (total / 1048576).toFixed(1) + ' MB)'
      : 'Loading the game… ' + (sum / 1048576).toFixed(1) + ' MB';
  }

  // A response body that counts its bytes as they pass.
  function counted(file, response) {
    if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
    var reader = response.body.getReader(), n = 0;
    return new ReadableStream({
      pull: function(c) {
        return reader.read().then(function(r) {
          if (r.done) { c.close(); return; }
          n += r.value.byteLength;
          progress(file, n);
          c.enqueue(r.value);
        });
      },
      cancel: function(why) { return reader.cancel(why); },
    });
  }

  var attempt = 0;
  function download() {
    var mine = ++attempt;
    got = {};
    show('cg-loading');
    progress('colorgame.wasm', 0);
    // no-cache: a rebuilt game is picked up at once; the service worker answers offline.
    var opts = { cache: 'no-cache' };
    var wasm = fetch('colorgame.wasm', opts).then(function(r) {
      return WebAssembly.compileStreaming(new Response(counted('colorgame.wasm', r),
                                                       { headers: { 'Content-Type': 'application/wasm' } }));
    });
    var data = fetch('colorgame.data', opts).then(function(r) {
      return new Response(counted('colorgame.data', r)).arrayBuffer();
    }).then(function(buf) {
      if (sizes['colorgame.data'] && buf.byteLength !== sizes['colorgame.data'])
        throw new Error('colorgame.data: ' + buf.byteLength + ' bytes, not ' + sizes['colorgame.data']);
      return buf;
    });
    Promise.all([wasm, data]).then(function(r) {
      if (mine === attempt) startGame(r[0], r[1]);
    }, function(e) {
      if (mine === attempt) fail('download', e && e.message ? e.message : String(e));
    });
  }

  function startGame(wasmModule, dataBuffer) {
    $('cg-loading-text').textContent = 'Starting…';
    var scene = params.get('scene');
    var pin = Number(params.get('scale'));
    var inspector = params.get('inspector') === '1';
    window.Module = {
      noInitialRun: true,
      cgPinnedScale: function() { return pin > 0 ? pin : 0; },
      cgInspectorOpen: function() { return inspector ? 1 : 0; },
      instantiateWasm: function(imports, receive) {
        WebAssembly.instantiate(wasmModule, imports).then(function(instance) { receive(instance, wasmModule); },
                                                          function(e) { fail('stopped', String(e)); });
        return {};
      },
      getPreloadedPackage: function(name) { return /colorgame\.data$/.test(name) ? dataBuffer : null; },
      cgFailed: fail,
      // The engine logs to stderr, which emscripten shows as console warnings:
      // only its own warnings and errors should look like ones.
      printErr: function(text) {
        if (/^ERROR /.test(text)) console.error(text);
        else if (/^WARNING /.test(text)) console.warn(text);
        else console.log(text);
      },
      onRuntimeInitialized: function() {
        if (scene !== null) { play(scene); return; }
        show('cg-start');
        console.log('Web: start screen');
        $('cg-play').onclick = function() { play(''); };
        $('cg-samples').onclick = function() { play('samples'); };
      },
    };
    function play(name) {
      show(null);
      console.log('Web: starting ' + (name ? 'the scene ' + name : 'the game'));
      Module.callMain(name ? [name] : []);
    }
    var s = document.createElement('script');
    s.src = 'colorgame.js';
    s.onerror = function() { fail('download', 'colorgame.js'); };
    document.body.appendChild(s);
  }

  // Anything that escapes the game ends it: say so rather than freeze.
  window.addEventListener('error', function(e) {
    if (window.Module && Module.calledRun) fail('stopped', e.message);
  });
  window.addEventListener('unhandledrejection', function(e) {
    if (window.Module && Module.calledRun) fail('stopped', String(e.reason));
  });

  download();
})();
