// Starts laptown on the page: checks for WebGL2, makes sure only one tab plays, loads the game code
// and its data with a progress bar, passes the page's query as flags, keeps the release for offline
// play and offers newer ones (the service worker, sw.js), and gives tests and tools a few read-outs
// (window.laptown).
'use strict';
(function () {
  // Marks of the start-up, for tools that time it (tests/e2e/measure.mjs).
  const mark = (name) => { try { performance.mark('laptown:' + name); } catch (e) { /* no User Timing */ } };
  mark('page');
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
    version: (document.querySelector('meta[name="laptown-version"]') || {}).content || null,
    store: () => JSON.parse(call('lt_web_store_json', 'string')),
    scene: () => call('lt_web_scene', 'number'),
    frames: () => call('lt_web_frames', 'number'),
    uiCentre: (path) => JSON.parse(call('lt_web_ui_centre', 'string', [path])),
    object: (path) => JSON.parse(call('lt_web_object', 'string', [path])),
    frameStats: () => JSON.parse(call('lt_web_frame_stats', 'string')),
    notice: () => JSON.parse(call('lt_web_notice', 'string')),
    playing: () => playing,
  };

  // One tab plays. It holds the browser's lock on the progress for as long as it plays; another tab
  // shows a panel instead of the game, with a button that takes the game over: the playing tab is
  // asked (on a BroadcastChannel) to save, stop and let go, and one that does not answer in time
  // (frozen in the background) has the lock taken from it. Each write also checks the owner mark
  // in localStorage first, so a tab that lost the game never writes over the one that plays, and
  // browsers without Web Locks still let the newest tab play and stop the older one.
  const kLockName = 'laptown.progress';
  const kOwnerKey = 'laptown.progress.owner';
  const kTakeOverKey = 'laptown.takeOver';  // sessionStorage: a reload that takes over at once
  const kAnswerMs = 3000;
  const token = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('laptown') : null;
  const elsewhere = document.getElementById('elsewhere');
  const elsewhereText = document.getElementById('elsewhere-text');
  const playHere = document.getElementById('elsewhere-play');
  let playing = false;    // this tab owns the progress
  let loaded = false;     // this page has started loading the game code
  let started = false;    // the game runs (or ran) in this page
  let letGo = null;       // releases the held lock

  function ownerMark() {
    try { return localStorage.getItem(kOwnerKey); } catch (e) { return null; }
  }
  function showElsewhere(text) {
    watchReleases();
    loading.hidden = true;
    elsewhereText.textContent = text;
    playHere.disabled = false;
    elsewhere.hidden = false;
  }
  function play() {
    mark('playing');
    playing = true;
    try { localStorage.setItem(kOwnerKey, token); } catch (e) { /* storage refused: the game says so */ }
    elsewhere.hidden = true;
    if (!loaded) {
      loaded = true;
      loadGame();
    }
  }
  // Stops this tab's game: saving first when another tab asked for it (it reads the store next),
  // not when the game was taken from this tab (the other one plays already). `gameStopped`: the
  // game found out itself and has stopped already.
  function stop(save, gameStopped) {
    if (!playing) return;
    if (!save) playing = false;
    if (started && !gameStopped) window.Module.ccall('lt_web_hand_over', null, ['number'], [save ? 1 : 0]);
    playing = false;
    showElsewhere('laptown is now open in another tab, so it stopped here');
    if (letGo) {
      letGo();
      letGo = null;
    }
  }
  // The lock request's callback: holds the lock until stop() lets it go.
  function hold(lock) {
    if (!lock) return null;
    play();
    return new Promise((resolve) => { letGo = resolve; });
  }
  // A held lock's request ends in an error when another tab took the lock.
  function heldEnded() {
    if (playing) stop(false);
  }
  function takeOver() {
    playHere.disabled = true;
    if (loaded) {
      // This page's game has stopped for good: a fresh page takes over at once.
      try { sessionStorage.setItem(kTakeOverKey, '1'); } catch (e) { /* it asks again */ }
      location.reload();
      return;
    }
    if (!navigator.locks) {
      play();
      return;
    }
    const waiting = new AbortController();
    const timer = setTimeout(() => waiting.abort(), kAnswerMs);
    navigator.locks.request(kLockName, { signal: waiting.signal }, (lock) => {
      clearTimeout(timer);
      return hold(lock);
    }).catch((e) => {
      if (playing) { heldEnded(); return; }
      if (e.name !== 'AbortError') return;
      navigator.locks.request(kLockName, { steal: true }, hold).catch(heldEnded);
    });
    if (channel) channel.postMessage({ type: 'take-over' });
  }
  playHere.addEventListener('click', takeOver);
  if (channel) channel.onmessage = (e) => { if (e.data && e.data.type === 'take-over') stop(true); };
  window.addEventListener('storage', (e) => {
    if (e.key === kOwnerKey && e.newValue !== null && e.newValue !== token) stop(false);
  });

  // Releases. The service worker keeps this one for the next visit and for play offline; it is
  // registered once the game shows (or once another tab has it), so that it never competes with
  // the first load. A newer release installs in the background and waits: a button offers it, and
  // its tap saves the game, lets the new release take over and reloads into it.
  const update = document.getElementById('update');
  let watching = false;
  let updating = false;
  function offerUpdate(worker) {
    update.hidden = false;
    update.onclick = () => applyUpdate(worker);
  }
  function applyUpdate(worker) {
    if (updating) return;
    updating = true;
    update.disabled = true;
    update.textContent = 'Updating';
    if (playing && started) {
      // Saved and stopped for good here; the reloaded page plays on from the store at once.
      window.Module.ccall('lt_web_hand_over', null, ['number'], [1]);
      try { sessionStorage.setItem(kTakeOverKey, '1'); } catch (e) { /* it asks again */ }
    }
    if (worker && worker.state === 'installed') {
      // The reload follows when it controls the page (controllerchange); one discarded meanwhile
      // (a still newer release) is followed by a reload too.
      worker.addEventListener('statechange', () => { if (worker.state === 'redundant') location.reload(); });
      worker.postMessage({ type: 'take-over' });
    } else {
      location.reload();
    }
  }
  function watchReleases() {
    if (watching || !('serviceWorker' in navigator)) return;
    watching = true;
    const controlled = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (updating) location.reload();
      else if (controlled) offerUpdate(null);  // another tab updated: this one still runs the old release
    });
    navigator.serviceWorker.register('sw.js').then((registration) => {
      // Only a worker that would replace the one in control is an update (the first one is not).
      const offer = (worker) => { if (worker && navigator.serviceWorker.controller) offerUpdate(worker); };
      offer(registration.waiting);
      // Registering again does not look for a newer worker, and the browser's own look after a
      // visit may come a minute later: look now.
      if (controlled) registration.update().catch(() => { /* offline: the next time */ });
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        if (worker) worker.addEventListener('statechange', () => { if (worker.state === 'installed') offer(worker); });
      });
      // A phone keeps the page open for days: look again whenever the player leaves it, when a new
      // release can download and install without taking anything from the game.
      document.addEventListener('visibilitychange', () => {
        if (document.hidden) registration.update().catch(() => { /* offline: the next time */ });
      });
    }).catch((e) => console.warn('laptown: the page is not kept for offline play: ' + e.message));
  }

  window.laptownPage = {
    status(text) { what.textContent = text; },
    firstFrame(ms) {
      mark('first-frame');
      window.laptown.firstFrameMs = ms;
      loading.hidden = true;
      watchReleases();
    },
    fatal,
    done() { window.laptown.done = true; },
    started() { started = true; },
    mayWrite() {
      if (!playing) return false;
      const mark = ownerMark();
      return mark === null || mark === token;
    },
    takenOver() { stop(false, true); },
  };

  // The page's part of the game's settings: the game's "Export progress" and "Import progress" call
  // here (a download, and a file chosen after the player agreed to replace their progress), and the
  // game asks every frame where the phone's safe area is.
  (function settingsOfThePage() {
    const kMaxSaveBytes = 1 << 20;  // as the game's own limit: a save is a few kilobytes
    const importPanel = document.getElementById('import');
    const importError = document.getElementById('import-error');
    const importFile = document.getElementById('import-file');
    const toastBox = document.getElementById('toast');
    const probe = document.getElementById('safe-area-probe');
    let toastTimer = null;
    function toast(text) {
      toastBox.textContent = text;
      toastBox.hidden = false;
      clearTimeout(toastTimer);
      toastTimer = setTimeout(() => { toastBox.hidden = true; }, 4000);
    }
    // Hands the player a file of the game's text, as a download, and says so.
    function download(text, name, what) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      toast(what + ' saved as ' + name);
    }
    function exportProgress() {
      download(call('lt_web_export_save', 'string'),
        'laptown-progress-' + new Date().toISOString().slice(0, 10) + '.json', 'Progress');
    }
    // What was played since the page opened, for laptown-headless --replay.
    function saveReplay() {
      const text = call('lt_web_replay', 'string');
      if (text) download(text, 'laptown-' + new Date().toISOString().slice(0, 19).replace(/[:T]/g, '-') + '.replay', 'Replay');
    }
    function importProgress() {
      importError.hidden = true;
      importPanel.hidden = false;
    }
    // The text goes to the game through its own memory: a file of a megabyte is too big for the
    // stack that ccall puts string arguments on.
    function importText(text, name) {
      const size = window.Module.lengthBytesUTF8(text) + 1;
      const at = window.Module._malloc(size);
      window.Module.stringToUTF8(text, at, size);
      try {
        return JSON.parse(window.Module.ccall('lt_web_import_save', 'string', ['number', 'string'], [at, name]));
      } finally {
        window.Module._free(at);
      }
    }
    document.getElementById('import-choose').addEventListener('click', () => {
      importFile.value = '';
      importFile.click();
    });
    document.getElementById('import-cancel').addEventListener('click', () => { importPanel.hidden = true; });
    importFile.addEventListener('change', async () => {
      const file = importFile.files && importFile.files[0];
      if (!file) return;
      const result = file.size > kMaxSaveBytes
        ? { ok: false, error: file.name + ': it is not a laptown save: more than the 1 MiB a save may hold' }
        : importText(await file.text(), file.name);
      if (result.ok) {
        importPanel.hidden = true;
        toast('Progress imported from ' + file.name);
      } else {
        importError.textContent = 'This file cannot be imported: ' + result.error + '.\nNothing was changed.';
        importError.hidden = false;
      }
    });

    // env(safe-area-inset-*) reaches script only through a style: the probe's padding holds it. It is
    // measured again when the page changes size or a second has passed (a phone turned, a bar shown).
    let insets = null;
    let asked = 0;
    window.addEventListener('resize', () => { insets = null; });
    function safeInsets() {
      if (insets && ++asked % 60 !== 0) return insets;
      const style = getComputedStyle(probe);
      const px = (v) => parseFloat(v) || 0;
      const r = canvas.getBoundingClientRect();
      const w = document.documentElement.clientWidth, h = document.documentElement.clientHeight;
      insets = {
        left: Math.max(0, px(style.paddingLeft) - r.left),
        top: Math.max(0, px(style.paddingTop) - r.top),
        right: Math.max(0, px(style.paddingRight) - (w - r.right)),
        bottom: Math.max(0, px(style.paddingBottom) - (h - r.bottom)),
      };
      return insets;
    }
    Object.assign(window.laptownPage, { exportProgress, importProgress, saveReplay, safeInsets });
  })();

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

  // The game's three files, as index.html names them (publish.mjs gives them hashed names) with
  // their sizes, and where emscripten's loader asks for them by their plain names.
  function file(id, plain) {
    const link = document.getElementById(id);
    return { url: link ? link.getAttribute('href') : plain, bytes: link ? Number(link.dataset.bytes) || 0 : 0 };
  }
  const files = { wasm: file('lt-wasm', 'laptown.wasm'), data: file('lt-data', 'laptown.data'), code: file('lt-code', 'laptown.js') };
  const plainNames = { 'laptown.wasm': files.wasm.url, 'laptown.data': files.data.url, 'laptown.js': files.code.url };

  // Bytes of the two big downloads, the code and the data, for the bar: as they arrive (decoded),
  // of the sizes index.html gives.
  const parts = { wasm: [0, files.wasm.bytes], data: [0, files.data.bytes] };
  function progress() {
    const loaded = parts.wasm[0] + parts.data[0];
    const total = parts.wasm[1] + parts.data[1];
    const share = total > 0 ? Math.min(1, loaded / total) : 0;
    fill.style.width = (share * 90).toFixed(1) + '%';  // the last tenth is the start-up
    bar.setAttribute('aria-valuenow', Math.round(share * 90));
    const kb = (n) => Math.round(n / 1024) + ' KB';
    if (total > 0 && loaded < total) what.textContent = 'Loading the game code and scenes (' + kb(Math.min(loaded, total)) + ' of ' + kb(total) + ')';
    else if (total > 0) what.textContent = 'Starting';
  }

  // Reads a response's body, counting its bytes into `part` as they arrive; the bytes themselves
  // only when `keep`.
  async function readCounted(response, part, keep) {
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done: finished, value } = await reader.read();
      if (finished) break;
      if (keep) chunks.push(value);
      length += value.byteLength;
      part[0] += value.byteLength;
      progress();
    }
    if (!keep) return null;
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.byteLength; }
    return bytes;
  }
  function fetched(url) {
    return fetch(url, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      return response;
    });
  }

  let packageData = null;  // the data package, until emscripten's loader takes it
  let compiled = null;     // the compiled game code, while it streams in and after
  const failedToLoad = (e) => fatal('The game did not load: ' + e.message + '\nCheck the connection and reload the page.');

  window.Module = {
    canvas,
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort(reason) {
      fatal('laptown stopped: ' + reason + '\nReload the page to start again.');
    },
    locateFile: (name) => plainNames[name] || name,
    onRuntimeInitialized: () => mark('main'),
    // The data package, fetched by loadGame() before laptown.js runs: emscripten asks for it
    // once, when the script runs, and would fetch it again itself were it not here.
    getPreloadedPackage(name, size) {
      const bytes = packageData;
      packageData = null;
      if (bytes && bytes.byteLength !== size) {
        failedToLoad(new Error(files.data.url + ' has ' + bytes.byteLength + ' bytes where the game expects ' + size));
        return null;
      }
      return bytes ? bytes.buffer : null;
    },
    // The code is compiled by loadGame() while it downloads; emscripten only instantiates it.
    instantiateWasm(imports, done) {
      mark('script-ran');
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
        mark('code-instantiated');
        what.textContent = 'Starting';
        fill.style.width = '95%';
        done(instance, module);
      })).catch(failedToLoad);
      return {};
    },
  };

  // No page zoom, scroll or pull-to-refresh while playing, whatever the browser makes of the CSS.
  for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // Everything downloads at once (index.html has preloaded the three files), and before this tab
  // knows whether it plays: asking for the lock can take a few hundred milliseconds while the page
  // before it lets go. The code is compiled as it streams in; laptown.js runs only once this tab
  // plays and the data is here, so that its loader takes the data from the page instead of asking
  // the network again. A download that fails is reported only to a tab that plays.
  let packageRead = null;
  function download() {
    if (packageRead) return;
    compiled = fetched(files.wasm.url).then((response) => {
      mark('code-arriving');
      readCounted(response.clone(), parts.wasm, false).then(() => mark('code-arrived')).catch(() => { /* the compile reports it */ });
      // A server that sends the code under another type cannot stream it into the compiler.
      if ((response.headers.get('Content-Type') || '').split(';')[0].trim() === 'application/wasm') return WebAssembly.compileStreaming(response);
      return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    }).then((module) => { mark('code-compiled'); return module; });
    packageRead = fetched(files.data.url).then((response) => readCounted(response, parts.data, true));
    compiled.catch(() => { /* loadGame reports it */ });
    packageRead.catch(() => { /* loadGame reports it */ });
  }
  function loadGame() {
    download();
    compiled.catch(failedToLoad);
    packageRead.then((bytes) => {
      packageData = bytes;
      const script = document.createElement('script');
      script.src = files.code.url;
      script.async = true;
      script.onerror = () => fatal('The game code did not load. Check the connection and reload the page.');
      document.body.appendChild(script);
    }).catch(failedToLoad);
  }
  download();

  let takeOverNow = false;
  try {
    takeOverNow = sessionStorage.getItem(kTakeOverKey) !== null;
    sessionStorage.removeItem(kTakeOverKey);
  } catch (e) { /* no session storage: ask */ }
  if (takeOverNow) {
    takeOver();
  } else if (navigator.locks) {
    navigator.locks.request(kLockName, { ifAvailable: true }, (lock) => {
      if (!lock) showElsewhere('laptown is open in another tab');
      return hold(lock);
    }).catch(heldEnded);
  } else {
    play();
  }
})();
