// Starts laptown on the page: checks for WebGL2, loads the game code and its data with a progress
// bar, passes the page's query as flags, and gives tests and tools a few read-outs (window.laptown).
'use strict';
(function () {
  const loading = document.getElementById('loading');
  const what = document.getElementById('loading-what');
  const fill = document.getElementById('bar-fill');
  const bar = document.getElementById('bar');
  const canvas = document.getElementById('canvas');

  function fatal(text) {
    loading.hidden = true;
    const box = document.getElementById('message');
    document.getElementById('message-text').textContent = text;
    box.hidden = false;
    box.style.display = 'flex';
    window.laptown.failed = text;
  }

  // The read-outs: figures are set by the game, the functions ask it.
  const call = (name, type, args) => window.Module.ccall(name, type, args ? args.map(() => 'string') : [], args || []);
  window.laptown = {
    firstFrameMs: null, done: false, failed: null,
    store: () => JSON.parse(call('lt_web_store_json', 'string')),
    scene: () => call('lt_web_scene', 'number'),
    frames: () => call('lt_web_frames', 'number'),
    uiCentre: (path) => JSON.parse(call('lt_web_ui_centre', 'string', [path])),
    object: (path) => JSON.parse(call('lt_web_object', 'string', [path])),
    frameStats: () => JSON.parse(call('lt_web_frame_stats', 'string')),
  };

  window.laptownPage = {
    status(text) { what.textContent = text; },
    firstFrame(ms) {
      window.laptown.firstFrameMs = ms;
      loading.hidden = true;
    },
    fatal,
    done() { window.laptown.done = true; },
  };

  if (typeof WebGL2RenderingContext === 'undefined') {
    fatal('laptown needs WebGL2, which this browser does not have (or has turned off).\n' +
          'Try an up-to-date Chrome, Firefox or Safari, or turn on hardware acceleration.');
    return;
  }

  // ?scene=2&dt=0.0166667&frames=60&fresh become --scene 2 --dt 0.0166667 --frames 60 --fresh.
  const args = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    args.push('--' + key);
    if (value !== '') args.push(value);
  }

  // Bytes of the two downloads, the code and the data, for the bar.
  const parts = { wasm: [0, 0], data: [0, 0] };
  function progress() {
    const loaded = parts.wasm[0] + parts.data[0];
    const total = parts.wasm[1] + parts.data[1];
    const share = total > 0 ? Math.min(1, loaded / total) : 0;
    fill.style.width = (share * 90).toFixed(1) + '%';  // the last tenth is the start-up
    bar.setAttribute('aria-valuenow', Math.round(share * 90));
    const kb = (n) => Math.round(n / 1024) + ' KB';
    if (total > 0 && loaded < total) what.textContent = 'Loading the game code and scenes (' + kb(loaded) + ' of ' + kb(total) + ')';
    else if (total > 0) what.textContent = 'Starting';
  }

  window.Module = {
    canvas,
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    // emscripten reports the data package as "Downloading data... (loaded/total)".
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        parts.data = [Number(m[1]), Number(m[2])];
        progress();
      }
    },
    onAbort(reason) {
      fatal('laptown stopped: ' + reason + '\nReload the page to start again.');
    },
    // The code is fetched here rather than by emscripten so the bar can count its bytes; it is still
    // compiled while it streams in.
    instantiateWasm(imports, done) {
      fetch('laptown.wasm', { credentials: 'same-origin' }).then((response) => {
        if (!response.ok) throw new Error('laptown.wasm: ' + response.status + ' ' + response.statusText);
        parts.wasm[1] = Number(response.headers.get('Content-Length')) || 0;
        const reader = response.body.getReader();
        const counted = new ReadableStream({
          async pull(controller) {
            const { done: finished, value } = await reader.read();
            if (finished) { controller.close(); return; }
            parts.wasm[0] += value.byteLength;
            progress();
            controller.enqueue(value);
          },
        });
        const wasm = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
        return WebAssembly.instantiateStreaming(wasm, imports);
      }).then((result) => {
        what.textContent = 'Starting';
        fill.style.width = '95%';
        done(result.instance, result.module);
      }).catch((e) => fatal('The game code did not load: ' + e.message + '\nCheck the connection and reload the page.'));
      return {};
    },
  };

  // No page zoom, scroll or pull-to-refresh while playing, whatever the browser makes of the CSS.
  for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  const script = document.createElement('script');
  script.src = 'laptown.js';
  script.async = true;
  script.onerror = () => fatal('The game code did not load. Check the connection and reload the page.');
  document.body.appendChild(script);
})();
