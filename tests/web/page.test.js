// The page in a real browser: Debian's chromium, headless, at a phone's viewport with touch.
// The game's state is read through the page's read-only window.sfState().
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launch, phone, serve, state, waitForGame } from './browser.js';

const SAVE_DB = '/save';  // IDBFS keeps a mount's files in the IndexedDB database named after it
const SAVE_FILE = '/save/save.db';
const START = { x: 195, y: 600 };  // on the start button, in CSS pixels

let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A new phone with its own storage; `init` runs in the page before any of its scripts.
async function openPhone(init, query = '', device = phone) {
  const context = await browser.newContext(device);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(server.url + query);
  return { context, page, problems, lines };
}

// One DevTools session a page: the browser keeps the touches down per session.
const sessions = new WeakMap();
async function cdp(page) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  return sessions.get(page);
}

async function touch(page, type, points) {
  await (await cdp(page)).send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

// Hides or shows the page as a switch of tabs or a locked phone does. Headless chromium keeps
// every page visible, so the document's visibility is set and its event sent here.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', {
      configurable: true,
      get: () => (h ? 'hidden' : 'visible'),
    });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Waits until game time has advanced by `seconds`.
async function playFor(page, seconds) {
  const from = (await state(page)).time;
  await page.waitForFunction((t) => window.sfState().time >= t, from + seconds, { timeout: 60000 });
}

async function startGame(page) {
  await waitForGame(page);
  await page.touchscreen.tap(START.x, START.y);
  await page.waitForFunction(() => window.sfState().tutorial.HediyeParaVerildi === 1, null,
                             { timeout: 30000 });
  // The camera shows the way first; the character is the player's after that.
  await page.waitForFunction(() => !window.sfState().held, null, { timeout: 60000 });
}

// Drags the first finger up from the start point by `dy` CSS pixels and holds it there.
async function dragUp(page, dy, id = 1, from = START) {
  await touch(page, 'touchStart', [{ x: from.x, y: from.y, id }]);
  for (let k = 1; k <= 5; ++k) {
    await touch(page, 'touchMove', [{ x: from.x, y: from.y - (dy * k) / 5, id }]);
  }
}

function distance(a, b) {
  return Math.hypot(a[0] - b[0], a[2] - b[2]);
}

// The files IDBFS holds for the save folder: path -> contents (Uint8Array as a plain array).
async function storedFiles(page) {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const files = {};
      const tx = db.transaction('FILE_DATA', 'readonly');
      const cursor = tx.objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        if (c.value.contents) files[c.key] = Array.from(c.value.contents.slice(0, 32));
        c.continue();
      };
      tx.oncomplete = () => { db.close(); resolve(files); };
    };
  }), SAVE_DB);
}

// Waits until the stored save holds what the game has (a sync has run since).
async function waitForStoredSave(page) {
  await page.waitForFunction((name) => new Promise((resolve) => {
    const open = indexedDB.open(name);
    open.onerror = () => resolve(false);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(false); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/save.db');
      get.onsuccess = () => { db.close(); resolve(!!get.result); };
      get.onerror = () => { db.close(); resolve(false); };
    };
  }), SAVE_DB, { timeout: 30000 });
  await page.waitForTimeout(1200);
}

describe('the page on a phone', () => {
  it('loads, fills the screen at the device pixel ratio, and the start tap starts the game',
     async () => {
       const { context, page, problems } = await openPhone();
       await waitForGame(page);
       const s = await state(page);
       assert.deepEqual(s.canvas, [phone.viewport.width * 3, phone.viewport.height * 3]);
       const layout = await page.evaluate(() => ({
         scrollW: document.documentElement.scrollWidth,
         scrollH: document.documentElement.scrollHeight,
         select: getComputedStyle(document.body).userSelect,
         touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
         loading: document.getElementById('loading').hidden,
         zoom: document.querySelector('meta[name=viewport]').content,
       }));
       assert.equal(layout.scrollW, phone.viewport.width);
       assert.equal(layout.scrollH, phone.viewport.height);
       assert.equal(layout.select, 'none');
       assert.equal(layout.touchAction, 'none');
       assert.equal(layout.loading, true);
       assert.match(layout.zoom, /user-scalable=no/);
       // A long press opens no menu.
       const menu = await page.evaluate(() => {
         const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
         return document.getElementById('canvas').dispatchEvent(e);
       });
       assert.equal(menu, false);

       await playFor(page, 1);
       assert.equal((await state(page)).tutorial.HediyeParaVerildi, 0, 'nothing starts untapped');
       const before = await page.screenshot();
       await startGame(page);
       await playFor(page, 1);
       const afterTap = await page.screenshot();
       assert.notDeepEqual(before, afterTap);
       assert.deepEqual(problems, []);
       await context.close();
     });

  it('moves the character under the first finger; a second finger changes nothing', async () => {
    const { context, page, problems } = await openPhone();
    await startGame(page);
    const still = (await state(page)).player;
    await playFor(page, 0.5);
    assert.ok(distance(still, (await state(page)).player) < 1e-3, 'no input, no move');

    // A second finger dragging while the first rests where it went down moves nothing.
    await touch(page, 'touchStart', [{ x: START.x, y: START.y, id: 1 }]);
    await touch(page, 'touchStart', [{ x: START.x, y: START.y, id: 1 }, { x: 100, y: 300, id: 2 }]);
    await playFor(page, 0.2);
    for (let k = 1; k <= 5; ++k) {
      await touch(page, 'touchMove', [{ x: START.x, y: START.y, id: 1 },
                                      { x: 100 + 30 * k, y: 300 - 30 * k, id: 2 }]);
    }
    const rest = (await state(page)).player;
    await playFor(page, 1);
    assert.ok(distance(rest, (await state(page)).player) < 1e-3, 'the second finger moved it');
    await touch(page, 'touchEnd', []);
    await playFor(page, 0.3);

    const from = (await state(page)).player;
    const shotBefore = await page.screenshot();
    await dragUp(page, 80);
    await playFor(page, 1.5);
    const to = (await state(page)).player;
    const shotAfter = await page.screenshot();
    await touch(page, 'touchEnd', []);
    assert.ok(distance(from, to) > 1, `moved ${distance(from, to)}`);
    // Up the screen is away from the camera: +z.
    assert.ok(to[2] > from[2], `z ${from[2]} -> ${to[2]}`);
    assert.notDeepEqual(shotBefore, shotAfter);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('moves the character with the arrow keys and WASD', async () => {
    const { context, page } = await openPhone();
    await startGame(page);
    for (const key of ['ArrowUp', 'KeyW']) {
      const from = (await state(page)).player;
      await page.keyboard.down(key);
      await playFor(page, 1);
      await page.keyboard.up(key);
      const to = (await state(page)).player;
      assert.ok(to[2] - from[2] > 1, `${key}: z ${from[2]} -> ${to[2]}`);
    }
    await context.close();
  });

  it('pauses while the page is hidden and goes on without a jump', async () => {
    const { context, page } = await openPhone();
    await startGame(page);
    await setHidden(page, true);
    const hidden = await state(page);
    assert.equal(hidden.paused, true);
    await page.waitForTimeout(1500);
    const later = await state(page);
    assert.equal(later.time, hidden.time, 'the game advanced while hidden');
    await setHidden(page, false);
    await page.waitForFunction(() => !window.sfState().paused);
    await page.waitForFunction((f) => window.sfState().frames > f + 1, later.frames);
    const back = await state(page);
    // One frame is at most a tenth of a second of game time; the pause is not made up.
    assert.ok(back.time - later.time < 0.5, `jumped ${back.time - later.time} s`);
    await context.close();
  });

  it('keeps the progress over a reload', async () => {
    const { context, page } = await openPhone();
    await startGame(page);
    await waitForStoredSave(page);
    await page.reload();
    await waitForGame(page);
    assert.equal((await state(page)).tutorial.HediyeParaVerildi, 1);
    assert.equal(await page.evaluate(() => window.sfStorage()), 'on');
    await context.close();
  });

  it('keeps a stored save that cannot be read aside and starts fresh', async () => {
    const { context, page, lines } = await openPhone();
    await startGame(page);
    await waitForStoredSave(page);
    // Storage now holds a save; it is overwritten with bytes that are no SQLite file.
    const junk = Array.from({ length: 4096 }, (_, i) => (i * 37 + 11) % 256);
    await page.evaluate(async ({ name, file, bytes }) => {
      // The page must not write its own save back over the broken one before the reload.
      window.Module.FS.syncfs = (populate, done) => done(null);
      await new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction('FILE_DATA', 'readwrite');
          const store = tx.objectStore('FILE_DATA');
          const get = store.get(file);
          get.onsuccess = () => {
            const entry = get.result;
            entry.contents = new Uint8Array(bytes);
            entry.timestamp = new Date();
            store.put(entry, file);
          };
          tx.oncomplete = () => { db.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
        open.onerror = () => reject(open.error);
      });
    }, { name: SAVE_DB, file: SAVE_FILE, bytes: junk });
    await page.reload();
    await waitForGame(page);
    const s = await state(page);
    assert.equal(s.tutorial.HediyeParaVerildi, 0, 'a fresh save starts');
    assert.ok(lines.some((l) => /kept|aside|broken/i.test(l)), lines.join('\n'));
    await playFor(page, 0.5);
    await page.waitForFunction(() => true);
    await page.waitForTimeout(1200);
    const files = await storedFiles(page);
    const aside = Object.keys(files).filter((k) => k.startsWith(SAVE_FILE + '.broken-'));
    assert.equal(aside.length, 1, Object.keys(files).join(', '));
    assert.deepEqual(files[aside[0]], junk.slice(0, 32), 'the broken save is kept as it was');
    await context.close();
  });

  it('plays where storage is refused, and says once that progress will not be kept', async () => {
    const { context, page, problems } = await openPhone(() => {
      Object.defineProperty(window, 'indexedDB', {
        get() { throw new DOMException('refused', 'SecurityError'); },
      });
    });
    await startGame(page);
    await playFor(page, 1.5);
    const note = await page.evaluate(() => ({
      text: document.getElementById('note').textContent,
      storage: window.sfStorage(),
    }));
    assert.match(note.text, /progress will not be kept/);
    assert.equal(note.storage, 'off');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('says so where WebGL 2 or WebAssembly is missing', async () => {
    const cases = [
      {
        init: () => {
          const get = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
          };
        },
        text: /WebGL 2/,
      },
      { init: () => { delete window.WebAssembly; }, text: /WebAssembly/ },
    ];
    for (const c of cases) {
      const { context, page } = await openPhone(c.init);
      await page.waitForSelector('#message:not([hidden])');
      assert.match(await page.textContent('#message'), c.text);
      await context.close();
    }
  });

  it('pulses through navigator.vibrate where it exists, and plays on where it does not',
     async () => {
       for (const vibrate of [true, false]) {
         const { context, page, problems } = await openPhone(vibrate
           ? () => {
             window.sfVibrations = [];
             Navigator.prototype.vibrate = (ms) => { window.sfVibrations.push(ms); return true; };
           }
           : () => { delete Navigator.prototype.vibrate; }, '?autoplay');
         await waitForGame(page);
         // The bot's route reaches its first pulse within a minute of game time.
         await page.waitForFunction(() => window.sfState().pulses > 0, null, { timeout: 120000 });
         if (vibrate) {
           // The calls first: pulses may come between the two reads.
           const calls = await page.evaluate(() => window.sfVibrations);
           const s = await state(page);
           assert.ok(calls.length >= 1 && calls.length <= s.pulses, `${calls.length} calls`);
           assert.ok(calls.every((ms) => ms > 0));
         } else {
           assert.equal(await page.evaluate(() => 'vibrate' in navigator), false);
         }
         assert.deepEqual(problems, []);
         await context.close();
       }
     });

  it('after the tab is killed mid-play, reopens a save from within its last second', async () => {
    // At one device pixel a CSS pixel, so that software rendering keeps up with real time.
    const { context, page } = await openPhone(null, '?autoplay', { ...phone, deviceScaleFactor: 1 });
    await waitForGame(page);
    // The bot's work changes the save every few seconds: the tab dies a second and a half
    // after a change, so a save older than its last second would show as the one before.
    await page.waitForFunction(() => window.sfState().time > 10, null, { timeout: 60000 });
    const samples = [];
    const sample = async () => samples.push({ at: Date.now(), store: (await state(page)).store });
    await sample();
    const first = samples[0].store;
    while (samples.at(-1).store === first) {
      assert.ok(Date.now() - samples[0].at < 60000, 'the save did not change in a minute');
      await page.waitForTimeout(50);
      await sample();
    }
    const changedAt = samples.at(-1).at;
    while (Date.now() - changedAt < 1500) {
      await page.waitForTimeout(50);
      await sample();
    }
    const cdpSession = await context.newCDPSession(page);
    const killedAt = Date.now();
    // The renderer dies at once: no pagehide, no last write.
    const crashed = page.waitForEvent('crash', { timeout: 20000 });
    cdpSession.send('Page.crash').catch(() => {});
    await crashed;
    const again = await context.newPage();
    await again.goto(server.url);
    await waitForGame(again);
    const loaded = await state(again);
    const recent = samples.filter((s) => killedAt - s.at <= 1000);
    assert.ok(recent.some((s) => s.store === loaded.store),
              `loaded ${loaded.store}; last second: ${recent.map((s) => s.store).join(' ')}`);
    const files = await storedFiles(again);
    assert.deepEqual(Object.keys(files).filter((k) => k.includes('.broken-')), []);
    await context.close();
  });
});
