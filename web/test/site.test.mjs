// The site in a real browser of the engine BOSCO_ENGINE names, played as a
// person would, each test in a fresh profile of its own so any one of them
// runs alone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  DESKTOP, GAME_OVER, PHONE, PROMPT, ROOT, SAVE_NAME, SITE, TITLE,
  answer, answerTo, command, key, launchBrowser, line, openPage, play, playPipe, pressKey, reply,
  roomLine, serveSite, storyLines, throughTitle, unlessUnsupported, waitFor, walk, worldRooms, yesNo,
} from '../driver.mjs';

const SHOTS = path.join(ROOT, 'build-web');
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const ZOMBIE_GRAVEYARD = 21;
const CANNOT_SAVE = '- Non riesco a salvare la partita.';
const NO_SAVE = '- Non trovo nessuna partita salvata.';
const UNREADABLE = '- La partita salvata è illeggibile.';

let browser;
let site;
let rooms;

before(async () => {
  rooms = await worldRooms();
  site = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// A test on a page of its own; a page error, a console error or a request
// that leaves the site fails it.
function pageTest(name, options, body) {
  test(name, (t) => unlessUnsupported(t, async () => {
    const problems = [];
    const page = await openPage(browser, site, problems, options);
    try {
      await body(page, problems);
    } finally {
      await page.context().close();
    }
    assert.deepEqual(problems, []);
  }));
}

async function start(page) {
  await page.goto(site.url);
  await throughTitle(page);
}

async function lastAnswer(page, typed) {
  return answerTo(await storyLines(page), typed);
}

async function downloaded(page, control) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(control)]);
  return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}

async function upload(page, bytes) {
  await page.locator('#esito').evaluate((outcome) => { outcome.textContent = ''; });
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#carica')]);
  await chooser.setFiles({ name: SAVE_NAME, mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForFunction(() => document.getElementById('esito').textContent !== '');
  return page.locator('#esito').textContent();
}

async function noViolations(page, where) {
  await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`));
  assert.deepEqual(violations, [], where);
}

describe('the story is the page\'s own text', () => {
  pageTest('on a desktop the log is, line for line, what the pipe prints for the same keys', DESKTOP, async (page) => {
    const steps = [
      // At the pause prompt every key goes to the game, which takes only the space bar.
      key('x'), key(''), key('7'), key(' '),
      key(' '),
      line('nord'),
      line('prendi il messaggio'),
      line('guarda la più bella'),
      // Echoed after its prompt, so it breaks at column 80 as the answer does.
      line('a'.repeat(70)),
      line('fine'), reply('n'),
      ...walk(rooms, 2, ZOMBIE_GRAVEYARD).map(line),
      // A death: a pause, the prompt, the question, and a new start on a cleared screen.
      line('nord'), key(' '), reply('s'),
      key(' '), key(' '),
    ];
    await page.goto(site.url);
    await play(page, steps);
    await waitFor(page, 'line');
    const pipe = (await playPipe(steps)).output.toString('utf8');
    // The pipe's input ends at the last prompt, which ends its line.
    assert.ok(pipe.endsWith(PROMPT + '\n'));
    const expected = pipe.slice(0, -1);
    assert.deepEqual(await storyLines(page), expected.split('\n'));
    assert.ok(expected.split('\n').length > 120);

    // The wide window shows the console's 80 columns; the transcript is
    // the whole session as the pipe prints it, in UTF-8.
    const width = await page.evaluate(() => {
      const game = document.getElementById('gioco').getBoundingClientRect();
      return { game: game.width, window: document.documentElement.clientWidth, scroll: document.documentElement.scrollWidth };
    });
    assert.ok(width.game <= width.window && width.scroll <= width.window, JSON.stringify(width));
    const transcript = await downloaded(page, '#trascrizione');
    assert.equal(transcript.bytes.toString('utf8'), expected);
    await page.screenshot({ path: path.join(SHOTS, 'screenshot-desktop.png') });
  });

  pageTest('on a phone the text reflows at 16 px or more, and taps answer the game', PHONE, async (page) => {
    await page.goto(site.url);
    await answer(page, 'key', () => page.tap('#gioco'));
    await answer(page, 'key', () => page.tap('#gioco'));
    const steps = walk(rooms, 1, ZOMBIE_GRAVEYARD);
    for (const step of steps) {
      await command(page, step);
    }
    // The console broke the room's line at column 80; here it is one line again.
    assert.ok(roomLine(rooms, ZOMBIE_GRAVEYARD).length > 160);
    assert.equal((await lastAnswer(page, steps.at(-1)))[2], roomLine(rooms, ZOMBIE_GRAVEYARD));
    await command(page, 'x'.repeat(200));
    const layout = await page.evaluate(() => ({
      font: parseFloat(getComputedStyle(document.getElementById('gioco')).fontSize),
      scroll: document.documentElement.scrollWidth,
      width: document.documentElement.clientWidth,
    }));
    assert.ok(layout.font >= 16, `font of ${layout.font} px`);
    assert.ok(layout.scroll <= layout.width, `${layout.scroll} px wide in ${layout.width}`);

    await command(page, 'fine');
    await answer(page, 'yes-no', () => page.tap('#risposte button:text-is("No")'));
    assert.deepEqual((await lastAnswer(page, 'fine')).slice(0, 3), ['', 'Vuoi smettere di giocare ? No', '']);
    await page.screenshot({ path: path.join(SHOTS, 'screenshot-phone.png') });
    await command(page, 'nord');
    await answer(page, 'key', () => page.tap('#gioco'));
    await answer(page, 'yes-no', () => page.tap('#risposte button:text-is("Sì")'));
    const lines = await storyLines(page);
    assert.equal(lines.filter((shown) => shown.includes(TITLE)).length, 2);
    assert.ok(lines.includes('Vuoi giocare ancora ? Sì'));
  });

  pageTest('any window: 80 columns where they fit at 16 px, the text reflowed where not, never sideways', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'a'.repeat(70));
    const rows = (await page.evaluate(() => window.bosco.transcript())).split('\n');
    const WINDOWS = [
      { width: 1600, height: 1200, rows: true },
      { width: 1280, height: 800, rows: true },
      { width: 820, height: 600, rows: true },
      { width: 700, height: 500, rows: false },
      { width: 390, height: 844, rows: false },
    ];
    for (const { width, height, rows: asRows } of WINDOWS) {
      await page.setViewportSize({ width, height });
      await page.waitForTimeout(50);
      const shown = await page.evaluate(() => ({
        font: parseFloat(getComputedStyle(document.getElementById('gioco')).fontSize),
        scroll: document.documentElement.scrollWidth,
        width: document.documentElement.clientWidth,
        field: document.getElementById('comando').getBoundingClientRect().right,
      }));
      const where = `${width}x${height}`;
      assert.ok(shown.font >= 16, `${where}: a font of ${shown.font} px`);
      assert.ok(shown.scroll <= shown.width && shown.field <= shown.width, `${where}: ${JSON.stringify(shown)}`);
      const lines = await storyLines(page);
      if (asRows) {
        assert.deepEqual(lines, rows, where);
      } else {
        assert.equal(lines.length, rows.length - 2, where);
        assert.ok(lines.includes(`- Non conosco il verbo '${'A'.repeat(70)}'.`), where);
      }
    }
  });

  pageTest('a cleared screen starts at the top of the view, with what came before above it', DESKTOP, async (page) => {
    await page.goto(site.url);
    await waitFor(page, 'key');
    const top = await page.evaluate(() => {
      const screens = document.querySelectorAll('#storia .schermo');
      return { count: screens.length, top: screens[screens.length - 1].getBoundingClientRect().top, scrolled: window.scrollY };
    });
    // The wait line, then the title's screen.
    assert.equal(top.count, 2);
    assert.ok(top.scrolled > 0 && top.top >= 0 && top.top < 40, JSON.stringify(top));
    assert.ok((await storyLines(page)).includes('Un attimo di pazienza...'));
  });
});

describe('the command line is the browser\'s own', () => {
  pageTest('Ctrl-V pastes, and Up and Down recall the commands typed before', DESKTOP, async (page) => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.origin });
    await start(page);
    const field = page.locator('#comando');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'comando');
    for (const attribute of ['autocapitalize', 'autocorrect', 'autocomplete']) {
      assert.equal(await field.getAttribute(attribute), 'off', attribute);
    }
    assert.equal(await field.getAttribute('spellcheck'), 'false');
    assert.equal(await field.getAttribute('maxlength'), '255');

    await page.evaluate(() => navigator.clipboard.writeText('nord'));
    await answer(page, 'line', async () => {
      await page.keyboard.press('Control+V');
      assert.equal(await field.inputValue(), 'nord');
      await page.keyboard.press('Enter');
    });
    assert.equal((await lastAnswer(page, 'nord'))[2], 'Sei ad un bivio.');
    await command(page, 'prendi il messaggio');
    await waitFor(page, 'line');
    await page.keyboard.type('gua');
    for (const [press, value] of [['ArrowUp', 'prendi il messaggio'], ['ArrowUp', 'nord'], ['ArrowUp', 'nord'],
      ['ArrowDown', 'prendi il messaggio'], ['ArrowDown', 'gua']]) {
      await page.keyboard.press(press);
      assert.equal(await field.inputValue(), value, press);
    }
    await page.keyboard.press('ArrowUp');
    await answer(page, 'line', () => page.keyboard.press('Enter'));
    assert.equal((await storyLines(page)).filter((shown) => shown === PROMPT + 'prendi il messaggio').length, 2);
  });

  pageTest('Ctrl-D, Tab and a click on the margin leave the game running and the focus where it belongs', DESKTOP, async (page) => {
    await start(page);
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    await page.keyboard.type('nord');
    await page.keyboard.press('Control+D');
    await page.keyboard.press('Control+C');
    assert.equal(await focused(), 'comando');
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'line');
    assert.equal(await page.locator('#comando').inputValue(), 'nord');

    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'scarica');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'comando');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'line');

    // The window's edge, outside the story and every control.
    await page.mouse.click(4, 600);
    assert.equal(await focused(), 'comando');
    // Typed with the focus on no control at all, the keys still reach the field.
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.type(' x');
    assert.equal(await focused(), 'comando');
    assert.equal(await page.locator('#comando').inputValue(), 'nord x');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await answer(page, 'line', () => page.keyboard.press('Enter'));
    assert.equal((await lastAnswer(page, 'nord'))[2], 'Sei ad un bivio.');
  });

  pageTest('a yes/no question takes S and N, and nothing else', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'fine');
    for (const press of ['y', 'Enter', 'Space', 'o']) {
      await page.keyboard.press(press);
    }
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'yes-no');
    // The rest of an answer typed whole, "no" and its Enter, is not a command.
    await answer(page, 'yes-no', () => page.keyboard.type('no\n'));
    assert.deepEqual(await lastAnswer(page, 'fine'), ['', 'Vuoi smettere di giocare ? n', '', 'Sei in un bosco sconosciuto.', '', '', PROMPT]);
    assert.equal(await page.locator('#comando').inputValue(), '');
  });

  pageTest('after a game ends, nothing starts before a key', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'fine');
    // An answer typed whole, with its Enter, as in the terminal.
    await answer(page, 'yes-no', () => page.keyboard.type('si\n'));
    await page.waitForTimeout(1500);
    let lines = await storyLines(page);
    assert.equal(lines.filter((shown) => shown !== '').at(-1), GAME_OVER);
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'key');
    await pressKey(page, 'x');
    await throughTitle(page);
    lines = await storyLines(page);
    assert.equal(lines.filter((shown) => shown.includes(TITLE)).length, 2);
    assert.equal(lines.filter((shown) => shown === 'Un attimo di pazienza...').length, 2);
  });
});

describe('saves that travel', () => {
  pageTest('a game saved before a reload is restored by RIPRENDI after it', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    await command(page, 'prendi il messaggio');
    await command(page, 'salva');
    assert.deepEqual((await lastAnswer(page, 'salva')).slice(0, 3), ['', '', 'Sei ad un bivio.']);
    await page.reload();
    await throughTitle(page);
    await command(page, 'riprendi');
    const restored = await lastAnswer(page, 'riprendi');
    assert.equal(restored[2], 'Sei ad un bivio.');
    assert.ok(!restored.includes('Vedo un messaggio accartocciato.'));
  });

  pageTest('a game saved in one tab is restored in another opened before it', DESKTOP, async (earlier) => {
    await start(earlier);
    const later = await earlier.context().newPage();
    await start(later);
    await command(later, 'nord');
    await command(later, 'salva');
    await command(earlier, 'riprendi');
    assert.equal((await lastAnswer(earlier, 'riprendi'))[2], 'Sei ad un bivio.');
  });

  pageTest('the saved game downloads byte for byte as the terminal game writes it', DESKTOP, async (page) => {
    const steps = [key(' '), key(' '), line('nord'), line('prendi il messaggio'), line('est'), line('salva')];
    await page.goto(site.url);
    await play(page, steps);
    const saved = await downloaded(page, '#scarica');
    const native = await playPipe(steps);
    assert.equal(saved.name, SAVE_NAME);
    assert.ok(native.save && native.save.length > 100);
    assert.deepEqual(saved.bytes, native.save);
  });

  pageTest('a game saved by the terminal game goes on in the page; a bad file is refused as on disk', DESKTOP, async (page) => {
    const native = await playPipe([key(' '), key(' '), line('nord'), line('prendi il messaggio'), line('salva')]);
    const UPLOADS = [
      { name: 'the terminal game\'s save', bytes: native.save, restored: true },
      { name: 'a damaged save', bytes: Buffer.from(native.save.toString('latin1').replace(/,/g, ';x'), 'latin1'), restored: false },
      { name: 'a file far too long for a save', bytes: Buffer.alloc(200 * 1024, '0\r\n'), restored: false },
      { name: 'the save followed by enough to pass the reader\'s bound', bytes: Buffer.concat([native.save, Buffer.alloc(64 * 1024, ' ')]), restored: false },
    ];
    await start(page);
    for (const { name, bytes, restored } of UPLOADS) {
      assert.match(await upload(page, bytes), /RIPRENDI/, name);
      await command(page, 'riprendi');
      const shown = await lastAnswer(page, 'riprendi');
      if (restored) {
        assert.equal(shown[2], 'Sei ad un bivio.', name);
        await command(page, 'inventario');
        assert.ok((await lastAnswer(page, 'inventario')).some((text) => text.includes('un messaggio accartocciato')), name);
        await command(page, 'sud');
      } else {
        assert.equal(shown[1], UNREADABLE, name);
      }
    }
  });

  // Ways the browser's storage can refuse, set up before the page's scripts run.
  const REFUSALS = {
    'storage blocked, as in a private window': `
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The access is denied for this document.', 'SecurityError'); },
      });`,
    'storage full': `
      Storage.prototype.setItem = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };`,
  };

  for (const [refusal, setUp] of Object.entries(REFUSALS)) {
    pageTest(`${refusal}: the game plays, SALVA says it cannot save, and RIPRENDI finds nothing`, DESKTOP, async (page) => {
      await page.addInitScript(setUp);
      await start(page);
      await command(page, 'nord');
      await command(page, 'salva');
      assert.equal((await lastAnswer(page, 'salva'))[1], CANNOT_SAVE);
      await command(page, 'sud');
      await command(page, 'riprendi');
      const restored = await lastAnswer(page, 'riprendi');
      assert.deepEqual(restored.slice(0, 3), ['', NO_SAVE, '']);
      assert.equal(restored[3], 'Sei in un bosco sconosciuto.');
      await page.click('#scarica');
      assert.notEqual(await page.locator('#esito').textContent(), '');
    });
  }

  pageTest('a save the storage refuses leaves the one before it to RIPRENDI', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'salva');
    await command(page, 'nord');
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    await command(page, 'salva');
    assert.equal((await lastAnswer(page, 'salva'))[1], CANNOT_SAVE);
    await command(page, 'riprendi');
    assert.equal((await lastAnswer(page, 'riprendi'))[2], 'Sei in un bosco sconosciuto.');
  });
});

describe('loading, errors and the web app', () => {
  pageTest('the page has words before any script has come', DESKTOP, async (page) => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/*.js', async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(site.url, { waitUntil: 'commit' });
    await page.waitForSelector('#attesa', { state: 'visible' });
    assert.match(await page.locator('#attesa').textContent(), /caricando/);
    release();
    await waitFor(page, 'key');
    assert.equal(await page.locator('#attesa').count(), 0);
  });

  test('opened from the disk, the page says it must be served, and how', (t) => unlessUnsupported(t, async () => {
    const problems = [];
    const page = await openPage(browser, { origin: 'file://' }, problems);
    await page.goto(pathToFileURL(path.join(SITE, 'index.html')).href);
    await page.waitForFunction(() => document.getElementById('attesa')?.textContent.includes('make serve'));
    assert.match(await page.locator('#attesa').textContent(), /server web/);
    await page.context().close();
    assert.deepEqual(problems, []);
  }));

  pageTest('without WebAssembly the page says so', DESKTOP, async (page) => {
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(site.url);
    await page.waitForFunction(() => document.getElementById('attesa')?.textContent.includes('WebAssembly'));
  });

  pageTest('without JavaScript the page says what it needs', { ...DESKTOP, javaScriptEnabled: false }, async (page) => {
    await page.goto(site.url);
    assert.match(await page.locator('main').innerText(), /serve JavaScript/);
    assert.equal(await page.locator('#attesa').isVisible(), false);
  });

  pageTest('after one visit the game starts and plays with the network off', DESKTOP, async (page) => {
    await start(page);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) {
        await new Promise((wait) => setTimeout(wait, 20));
      }
    });
    await page.context().setOffline(true);
    await page.reload();
    await throughTitle(page);
    await command(page, 'nord');
    assert.equal((await lastAnswer(page, 'nord'))[2], 'Sei ad un bivio.');
    await page.context().setOffline(false);
  });

  test('a new version of the site replaces the kept one at the next visit', (t) => unlessUnsupported(t, async () => {
    const copy = await mkdtemp(path.join(tmpdir(), 'bosco-site-'));
    const problems = [];
    let copySite;
    let page;
    try {
      await cp(SITE, copy, { recursive: true });
      copySite = await serveSite(copy);
      page = await openPage(browser, copySite, problems);
      const kept = async () => {
        await page.evaluate(async () => {
          const registration = await navigator.serviceWorker.ready;
          while (!navigator.serviceWorker.controller || registration.installing || registration.waiting) {
            await new Promise((wait) => setTimeout(wait, 20));
          }
        });
      };
      await page.goto(copySite.url);
      await waitFor(page, 'key');
      await kept();
      // A new build: another page and another worker.
      const index = path.join(copy, 'index.html');
      await writeFile(index, (await readFile(index, 'utf8')).replace('<title>Fuga dal bosco</title>', '<title>Fuga dal bosco, di nuovo</title>'));
      const worker = path.join(copy, 'sw.js');
      await writeFile(worker, (await readFile(worker, 'utf8')).replace(/const VERSION = '[^']*'/, "const VERSION = 'bosco-nuova'"));
      await page.reload();
      await waitFor(page, 'key');
      await page.evaluate(async () => {
        while ((await caches.keys()).join() !== 'bosco-nuova') {
          await new Promise((wait) => setTimeout(wait, 20));
        }
      });
      await kept();
      await page.context().setOffline(true);
      await page.reload();
      await waitFor(page, 'key');
      assert.equal(await page.title(), 'Fuga dal bosco, di nuovo');
    } finally {
      await page?.context().close();
      copySite?.server.close();
      await rm(copy, { recursive: true, force: true });
    }
    assert.deepEqual(problems, []);
  }));

  test('the manifest makes the game an app a phone can put on its home screen', (t) => unlessUnsupported(t, async () => {
    // A profile on disk: Chromium installs nothing from a passing one.
    const profile = await mkdtemp(path.join(tmpdir(), 'bosco-profile-'));
    const context = await launchBrowser(profile, PHONE);
    try {
      const page = await context.newPage();
      await page.goto(site.url);
      await waitFor(page, 'key');
      const manifest = JSON.parse(await (await page.request.get(site.url + 'manifest.webmanifest')).text());
      assert.equal(manifest.name, 'Fuga dal bosco');
      for (const icon of manifest.icons) {
        assert.equal((await page.request.get(site.url + icon.src)).status(), 200, icon.src);
      }
      const cdp = await context.newCDPSession(page);
      assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    } finally {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    }
  }));
});

describe('reading aids', () => {
  pageTest('the story is a polite live log, and axe finds no violation at any kind of wait', { ...DESKTOP, bypassCSP: true }, async (page) => {
    await page.goto(site.url);
    assert.equal(await page.locator('#storia').getAttribute('role'), 'log');
    assert.equal(await page.locator('#storia').getAttribute('aria-live'), 'polite');
    await waitFor(page, 'key');
    await noViolations(page, 'at a key prompt');
    await pressKey(page);
    await pressKey(page);
    await noViolations(page, 'at the command line');
    await command(page, 'fine');
    await noViolations(page, 'at a yes/no question');
    await yesNo(page, 'n');
    await page.setViewportSize(PHONE.viewport);
    await noViolations(page, 'in a narrow window');
  });

  pageTest('every control is reached by the keyboard, and works from it', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'salva');
    const reached = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => {
        const element = document.activeElement;
        return `${element.id}: ${element.getAttribute('aria-label') || element.textContent}`;
      }));
    }
    assert.deepEqual(reached, [
      'scarica: Scarica la partita salvata',
      'carica: Carica una partita salvata',
      'trascrizione: Scarica la trascrizione',
    ]);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.equal(download.suggestedFilename(), SAVE_NAME);
  });
});
