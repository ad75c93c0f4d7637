// The page around the game: checks what the browser can do, shows the loading state, mounts
// the save folder from the browser's storage before the game starts and writes it back while
// it plays.
//
// The save is an SQLite file in /save, a folder kept in IndexedDB (emscripten's IDBFS). The
// game commits to it in memory at the end of a frame; every half second, and at once when the
// page is hidden or left, the folder goes to IndexedDB in one transaction, so storage always
// holds a save as it was between two frames and a killed tab loses well under a second.
// Where storage is refused the game plays all the same and says once that progress will not
// be kept.
'use strict';

(function () {
  const SAVE_DIR = '/save';
  const SYNC_MS = 500;
  // A storage that has not answered by then is taken as refused (some private windows hang).
  const STORAGE_WAIT_MS = 4000;
  const NOTE_MS = 6000;

  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const message = document.getElementById('message');
  const note = document.getElementById('note');

  function fail(text) {
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  let noteShown = false;
  function noteOnce(text) {
    if (noteShown) return;
    noteShown = true;
    console.warn('shoefactory: ' + text);
    note.textContent = text;
    note.hidden = false;
    setTimeout(() => {
      note.style.opacity = '0';
      setTimeout(() => { note.hidden = true; }, 700);
    }, NOTE_MS);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which the game needs. ' +
         'A current Chrome, Safari, Firefox or Edge plays it.');
    return;
  }
  let webgl2 = false;
  try {
    webgl2 = !!document.createElement('canvas').getContext('webgl2');
  } catch (e) {
    webgl2 = false;
  }
  if (!webgl2) {
    fail('This browser cannot show WebGL 2, which the game needs. ' +
         'A current Chrome, Safari, Firefox or Edge plays it; check that hardware ' +
         'acceleration is on.');
    return;
  }

  // Storage: 'pending' until the first read answers, then 'on' or 'off'.
  let storage = 'pending';
  let syncing = false;
  let again = false;

  function storageRefused(why) {
    if (storage === 'off') return;
    storage = 'off';
    console.warn('shoefactory: browser storage unavailable: ' + why);
    noteOnce('This browser does not keep data for this page: progress will not be kept.');
  }

  function save() {
    if (storage !== 'on') return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        storageRefused(String(err && (err.message || err.name) || err));
        return;
      }
      if (again) {
        again = false;
        save();
      }
    });
  }

  function mountSave() {
    const FS = Module.FS;
    FS.mkdir(SAVE_DIR);
    try {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      FS.mount(FS.filesystems.IDBFS, {}, SAVE_DIR);
    } catch (e) {
      storageRefused(String(e && e.message || e));
      return;
    }
    Module.addRunDependency('save');
    let answered = false;
    const timer = setTimeout(() => {
      if (answered) return;
      answered = true;
      storageRefused('no answer');
      Module.removeRunDependency('save');
    }, STORAGE_WAIT_MS);
    try {
      FS.syncfs(true, (err) => {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        if (err) {
          storageRefused(String(err && (err.message || err.name) || err));
        } else {
          storage = 'on';
        }
        Module.removeRunDependency('save');
      });
    } catch (e) {
      answered = true;
      clearTimeout(timer);
      storageRefused(String(e && e.message || e));
      Module.removeRunDependency('save');
    }
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    preRun: [mountSave],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // emscripten reports "Downloading data... (done/total)" while the data file loads.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) loadingBar.style.width = Math.round(100 * Number(m[1]) / Number(m[2])) + '%';
      if (text) loadingText.textContent = text.startsWith('Downloading') ? 'Loading…' : 'Starting…';
    },
    monitorRunDependencies: () => {},
    // Called by the game once its first frame is due.
    sfStarted: () => {
      started = true;
      window.sfStartedAt = performance.now();
      requestAnimationFrame(() => { window.sfFirstFrameAt = performance.now(); });
      loadingBar.style.width = '100%';
      loading.hidden = true;
      setInterval(save, SYNC_MS);
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') save();
      });
      window.addEventListener('pagehide', save);
    },
    sfSaveNow: save,
    sfFail: fail,
    onAbort: (what) => fail('The game stopped: ' + what),
  };
  // Read-only views for tests and the curious: the game's state and the storage's.
  let started = false;
  window.sfState = () => (started ? JSON.parse(Module.UTF8ToString(Module._sf_state())) : null);
  window.sfStorage = () => storage;
  window.addEventListener('error', (e) => {
    if (loading.hidden) return;
    fail('The game could not load: ' + (e.message || 'unknown error'));
  });
  // No menu on a long press, no pinch or double-tap zoom on browsers that ignore the viewport.
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());

  const script = document.createElement('script');
  script.src = 'shoefactory.js';
  script.onerror = () => fail('The game could not be downloaded. Check the connection and reload.');
  document.body.appendChild(script);
})();
