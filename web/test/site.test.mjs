// The site in a real Chromium, played as a person would, with key presses.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import {
  GAME_OVER, PAUSE_PROMPT, PROMPT, ROOT, TITLE,
  answerTo, command, countOf, launchBrowser, openPage, pressSpace, roomLines, screenLines,
  serveSite, throughTitle, waitForLines, walk, worldRooms,
} from '../driver.mjs';

const SCREENSHOT = path.join(ROOT, 'build-web', 'screenshot.png');
const ZOMBIE_GRAVEYARD = 21;

describe('the web edition', () => {
  let site;
  let browser;
  let page;
  let rooms;
  const problems = [];

  before(async () => {
    rooms = await worldRooms();
    site = await serveSite();
    browser = await launchBrowser();
    page = await openPage(browser, problems);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  });

  after(async () => {
    if (page) {
      await page.screenshot({ path: SCREENSHOT });
    }
    await browser?.close();
    site?.server.close();
    assert.deepEqual(problems, []);
  });

  test('the title and the introduction come up, with their accents', async () => {
    await page.goto(site.url);
    await waitForLines(page, TITLE);
    await waitForLines(page, PAUSE_PROMPT);
    const lines = await screenLines(page);
    assert.ok(lines.includes('Un attimo di pazienza...'));
    assert.ok(lines.some((line) => line.startsWith('Il bosco è buio e freddo.')));
    assert.ok(lines.includes('Quasi vivo!'));
    assert.ok(lines.some((line) => line.startsWith('Per quanto ti sforzi non riesci a ricordare')));
    // Drawn as text in the page, accents and all, not as pixels.
    const drawn = await page.evaluate(() => document.querySelector('.xterm-rows').textContent);
    assert.ok(drawn.includes('Il bosco è buio e freddo.'));
  });

  test('at the pause prompt only the space bar goes on', async () => {
    const shown = async () => (await screenLines(page)).join('\n').trimEnd();
    const before = await shown();
    for (const key of ['a', 'Enter', 'F1', 'ArrowUp', 'Escape', 'Backspace']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.type('è');
    await page.waitForTimeout(300);
    assert.equal(await shown(), before);
    await pressSpace(page);
    await waitForLines(page, 'Sarà meglio andare via da questo luogo.');
    await pressSpace(page);
    await waitForLines(page, 'Sei in un bosco sconosciuto.');
  });

  test("a command typed with Backspace, and Ctrl-C, which stays the browser's", async () => {
    await page.keyboard.type('nordx');
    await page.keyboard.press('Backspace');
    await page.evaluate(() => {
      const buffer = window.boscoTerminal.buffer.active;
      for (let y = 0; y < buffer.length; ++y) {
        if (buffer.getLine(y).translateToString(true) === 'Quasi vivo!') {
          window.boscoTerminal.select(0, y, 'Quasi vivo!'.length);
        }
      }
    });
    await page.keyboard.press('Control+c');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'Quasi vivo!');
    await command(page, '');
    const answer = answerTo(await screenLines(page), 'nord');
    assert.deepEqual(answer.slice(0, 4), ['', '', 'Sei ad un bivio.', 'Vedo un messaggio accartocciato.']);
  });

  test('a game saved before a reload is restored by RIPRENDI after it', async () => {
    await command(page, 'prendi il messaggio');
    assert.deepEqual(answerTo(await screenLines(page), 'prendi il messaggio').slice(0, 2), ['', 'Fatto.']);
    await command(page, 'salva');
    assert.ok(!answerTo(await screenLines(page), 'salva').some((line) => line.startsWith('-')));

    await page.reload();
    await throughTitle(page);
    await command(page, 'riprendi');
    const restored = answerTo(await screenLines(page), 'riprendi');
    assert.equal(restored[2], 'Sei ad un bivio.');
    assert.ok(!restored.includes('Vedo un messaggio accartocciato.'));
    await command(page, 'inventario');
    assert.ok(answerTo(await screenLines(page), 'inventario').some((line) => line.includes('un messaggio accartocciato')));
  });

  // Ways in which the browser's storage can refuse a save, each set up in the
  // page before the save and taken away after it.
  const REFUSALS = {
    'no transaction at all': `
      IDBDatabase.prototype.transaction = () => {
        throw new DOMException('no room left', 'QuotaExceededError');
      };`,
    'no transaction to write': `
      IDBDatabase.prototype.transaction = function (stores, mode) {
        if (mode === 'readwrite') {
          throw new DOMException('the connection is closing', 'InvalidStateError');
        }
        return window.granted.transaction.call(this, stores, mode);
      };`,
    'the write aborted': `
      IDBObjectStore.prototype.put = function (...entry) {
        const request = window.granted.put.apply(this, entry);
        this.transaction.abort();
        return request;
      };`,
  };

  test('a save that the browser storage refuses is reported as a failed save', async (t) => {
    for (const [refusal, setUp] of Object.entries(REFUSALS)) {
      await t.test(refusal, async () => {
        await page.evaluate((code) => {
          window.granted = { transaction: IDBDatabase.prototype.transaction, put: IDBObjectStore.prototype.put };
          new Function(code)();
        }, setUp);
        await command(page, 'salva');
        await page.evaluate(() => {
          IDBDatabase.prototype.transaction = window.granted.transaction;
          IDBObjectStore.prototype.put = window.granted.put;
        });
        assert.ok(answerTo(await screenLines(page), 'salva').includes('- Non riesco a salvare la partita.'));
      });
    }
  });

  test('room 21 breaks at column 80, and a death there offers a new game', async () => {
    const steps = walk(rooms, 2, ZOMBIE_GRAVEYARD);
    for (const step of steps) {
      await command(page, step);
    }
    const expected = roomLines(rooms, ZOMBIE_GRAVEYARD);
    assert.ok(expected.length >= 3);
    assert.deepEqual(answerTo(await screenLines(page), steps.at(-1)).slice(2, 2 + expected.length), expected);

    await page.keyboard.type('nord');
    await page.keyboard.press('Enter');
    await pressSpace(page);
    await waitForLines(page, 'Vuoi giocare ancora ? ');
    const titles = countOf(await screenLines(page), TITLE);
    await page.keyboard.type('s');
    await page.keyboard.press('Enter');
    await waitForLines(page, TITLE, titles + 1);
    await throughTitle(page);
  });

  test('after a quit, a key starts a new game from the wait line', async () => {
    await page.keyboard.type('fine');
    await page.keyboard.press('Enter');
    await waitForLines(page, 'Vuoi smettere di giocare ? ');
    await page.keyboard.type('s');
    await page.keyboard.press('Enter');
    await waitForLines(page, GAME_OVER);
    let lines = await screenLines(page);
    assert.equal(lines.filter((line) => line !== '').at(-1), GAME_OVER);
    const waits = countOf(lines, 'Un attimo di pazienza...');
    await page.keyboard.press('x');
    await waitForLines(page, 'Un attimo di pazienza...', waits + 1);
    await throughTitle(page);
    lines = await screenLines(page);
    assert.equal(countOf(lines, GAME_OVER), 1);
    assert.equal(lines.filter((line) => line !== '').at(-2), 'Sei in un bosco sconosciuto.');
  });

  test('the reading aids never type into the game', async () => {
    await page.click('#lettore');
    assert.equal(await page.evaluate(() => window.boscoTerminal.options.screenReaderMode), true);
    await command(page, 'guarda');
    assert.equal(answerTo(await screenLines(page), 'guarda')[1], 'Non noto nulla di particolare.');
    await page.click('#lettore');
    assert.equal(await page.evaluate(() => window.boscoTerminal.options.screenReaderMode), false);
  });

  test('the transcript holds what the screen showed, as plain text', async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#trascrizione')]);
    const text = await readFile(await download.path(), 'utf8');
    assert.ok(!text.includes('\x1b'));
    const lines = text.split('\n');
    assert.equal(lines.pop(), '');
    assert.notEqual(lines.at(-1), '');
    assert.deepEqual(lines, (await screenLines(page)).slice(0, lines.length));
    assert.ok(lines.includes('Sei ad un bivio.'));
    for (const line of roomLines(rooms, ZOMBIE_GRAVEYARD)) {
      assert.ok(lines.includes(line), line);
    }
    assert.ok(lines.includes(GAME_OVER));
    assert.equal(lines.at(-1).trimEnd(), PROMPT.trimEnd());
  });

  test('the screen is 80 columns of DOM text, at least 25 rows, within the window', async () => {
    for (const viewport of [{ width: 1280, height: 800 }, { width: 700, height: 500 }, { width: 1600, height: 1200 }]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(100);
      const screen = await page.evaluate(() => {
        const term = window.boscoTerminal;
        const box = document.querySelector('.xterm-screen').getBoundingClientRect();
        return {
          cols: term.cols,
          rows: term.rows,
          right: box.right,
          bottom: box.bottom,
          canvases: document.querySelectorAll('#schermo canvas').length,
          text: document.querySelector('.xterm-rows').textContent,
        };
      });
      assert.equal(screen.cols, 80);
      assert.ok(screen.rows >= 25, `${screen.rows} rows`);
      assert.ok(screen.right <= viewport.width, `${screen.right} past ${viewport.width}`);
      assert.ok(screen.bottom <= viewport.height, `${screen.bottom} past ${viewport.height}`);
      assert.equal(screen.canvases, 0);
      assert.ok(screen.text.includes(PROMPT.trimEnd()));
    }
    await page.setViewportSize({ width: 1280, height: 800 });
  });
});
