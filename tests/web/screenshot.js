// Takes docs/web-screenshot.png: the page at a phone's size after the start
// tap's tour of the floor, the character setting off under the joystick.
// Usage: node screenshot.js [FILE] (after make web).
import path from 'node:path';
import { launch, phone, root, serve, waitForGame } from './browser.js';

const out = path.resolve(process.argv[2] || path.join(root, 'docs', 'web-screenshot.png'));
const server = await serve();
const browser = await launch();
const context = await browser.newContext({ ...phone, deviceScaleFactor: 2 });
const page = await context.newPage();
await page.goto(server.url);
await waitForGame(page);
await page.touchscreen.tap(195, 600);
await page.waitForFunction(() => !window.sfState().held, null, { timeout: 60000 });
// The tutorial's camera tours the floor more than once; then it stays with the character.
await page.waitForFunction(() => window.sfState().time > 30 && !window.sfState().held, null,
                           { timeout: 120000 });
const cdp = await context.newCDPSession(page);
const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
await touch('touchStart', [{ x: 195, y: 600, id: 1 }]);
await touch('touchMove', [{ x: 215, y: 570, id: 1 }]);
const from = (await page.evaluate(() => window.sfState())).time;
await page.waitForFunction((t) => window.sfState().time > t + 0.4, from, { timeout: 60000 });
await page.screenshot({ path: out });
await touch('touchEnd', []);
await browser.close();
await server.close();
console.log(out);
