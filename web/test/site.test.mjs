// The site in a real browser of the engine BOSCO_ENGINE names, played as a
// person would, each test in a fresh profile of its own so any one of them
// runs alone.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import { createRequire } from 'node:module';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  CASE_MS, DESKTOP, ENGINE, GAME_OVER, PHONE, PROMPT, ROOT, SAVE_NAME, SITE, TITLE,
  answer, answerTo, closedWith, command, inProfile, key, launchBrowser, leftInTemporary, line, openPage, play, playPipe,
  pressKey, reply, pauseUnit, roomLine, serveSite, storyLines, test, throughTitle, touchScreen, unlessUnsupported,
  waitFor, walk, worldRooms, yesNo,
} from '../driver.mjs';
import { serve } from '../serve.mjs';
import { linesWithBreaks } from './page-cases.mjs';

const SHOTS = path.join(ROOT, 'build-web');
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const ZOMBIE_GRAVEYARD = 21;
const CANNOT_SAVE = '- Non riesco a salvare la partita.';
const NO_SAVE = '- Non trovo nessuna partita salvata.';
const UNREADABLE = '- La partita salvata è illeggibile.';
const NOT_A_SAVE = /non è una partita salvata di questo gioco/;
const TITLE_LINE = `       ---     ${TITLE}     ---`;
// The first paragraph of the story, as the pipe breaks its lines.
const INTRODUCTION = [
  'Il bosco è buio e freddo. La luna piena riesce appena',
  'a rischiarare il sentiero che si snoda tra gli alberi.',
  'Una nebbia sottile si stende sul terreno e ondeggia',
  'lenta ad ogni tuo passo, come se respirasse.',
  'Il sentiero, sotto i piedi, sembra morbido e cedevole,',
  'e ogni passo ti pare meno sicuro del precedente.',
];

let browser;
let site;
let rooms;

before(async () => {
  rooms = await worldRooms();
  site = await serveSite();
  browser = await launchBrowser();
}, { timeout: CASE_MS });

// Every folder a case or a browser made in TMPDIR is gone with them, also
// after a case that failed.
after(async () => {
  await browser?.close();
  site?.server.close();
  assert.deepEqual(await leftInTemporary(), [], 'left in TMPDIR');
}, { timeout: CASE_MS });

// A test on a page of its own; a page error, a console error or a request
// that leaves the site fails it.
function pageTest(name, options, body) {
  test(name, (t) => unlessUnsupported(t, async () => {
    const problems = [];
    const page = await openPage(browser, site, problems, options);
    const close = closedWith(t, () => page.context().close());
    try {
      await body(page, problems);
    } finally {
      await close();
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
    assert.deepEqual(await linesWithBreaks(page), expected.split('\n'));
    assert.ok(expected.split('\n').length > 120);
    // As shown, a line that the 80-column rule broke in the middle of
    // "degli" goes on whole, and the browser breaks it at a word instead.
    assert.ok((await storyLines(page)).includes(roomLine(rooms, ZOMBIE_GRAVEYARD)));
    const rowsOfWord = await page.evaluate(() => {
      const walker = document.createTreeWalker(document.getElementById('storia'), NodeFilter.SHOW_TEXT);
      let before = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (before && node.data.startsWith('i zombi')) {
          const range = document.createRange();
          range.setStart(before, before.data.length - 4);
          range.setEnd(node, 1);
          return new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top))).size;
        }
        before = node.data.endsWith('degl') ? node : before;
      }
      return 0;
    });
    assert.equal(rowsOfWord, 1);
    // The finished part of the story is laid out in blocks of its own.
    assert.ok(await page.locator('#storia .blocco').count() >= 3);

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
        assert.deepEqual(await linesWithBreaks(page), rows, where);
      } else {
        // A paragraph flows as prose; a line of its own, or set in, stays one.
        assert.ok(lines.includes(`- Non conosco il verbo '${'A'.repeat(70)}'.`), where);
        assert.ok(lines.includes(INTRODUCTION.join(' ')), where);
        assert.ok(lines.includes(TITLE_LINE.trim()), where);
        assert.ok(lines.length < rows.length - 8, where);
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
    assert.equal(await focused(), 'annulla');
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

describe('a page for a phone, and for any font', () => {
  // The box of each element on show, for the sizes of the controls.
  const boxes = (page, selector) => page.$$eval(selector, (elements) => elements
    .filter((element) => element.getClientRects().length > 0)
    .map((element) => {
      const box = element.getBoundingClientRect();
      return { name: element.id || element.textContent.trim(), width: box.width, height: box.height, top: box.top, bottom: box.bottom };
    }));
  const bigEnough = (shown, where) => {
    assert.ok(shown.length > 0, where);
    for (const box of shown) {
      assert.ok(box.width >= 44 && box.height >= 44, `${where}: ${JSON.stringify(box)}`);
    }
  };

  pageTest('controls a finger can hit, a hint to tap, and the menu and the help at hand', PHONE, async (page) => {
    await page.goto(site.url);
    await waitFor(page, 'key');
    await touchScreen(page);
    // Firefox draws no highlight on a tap, and has no property for one.
    if (ENGINE !== 'firefox') {
      assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).webkitTapHighlightColor), 'rgba(0, 0, 0, 0)');
    }
    assert.equal(await page.locator('#tocca').isVisible(), true);
    await page.screenshot({ path: path.join(SHOTS, 'screenshot-phone-key.png') });
    await answer(page, 'key', () => page.tap('#tocca'));
    await answer(page, 'key', () => page.tap('#gioco'));
    assert.equal(await page.locator('#tocca').isVisible(), false);
    for (const typed of ['nord', 'prendi il messaggio', 'inventario', 'sud', 'guarda']) {
      await command(page, typed);
    }
    bigEnough(await boxes(page, '#comando, aside button'), 'at the command line');
    // Far down the story, the menu is in view, and so is what it holds.
    assert.ok(await page.evaluate(() => window.scrollY) > 0);
    await page.tap('#menu');
    const height = PHONE.viewport.height;
    const controls = await boxes(page, 'aside button, aside summary');
    bigEnough(controls, 'in the menu');
    assert.deepEqual(controls.map((box) => box.name),
      ['menu', 'annulla', 'scarica', 'carica', 'trascrizione', 'nuova', 'Come si gioca']);
    for (const box of controls) {
      assert.ok(box.top >= 0 && box.bottom <= height, JSON.stringify(box));
    }
    await page.tap('summary');
    const help = await page.locator('details').innerText();
    for (const word of ['un comando per riga', 'PRENDI PALA', 'SALVA', 'RIPRENDI', 'S e N']) {
      assert.ok(help.includes(word), word);
    }
    await page.screenshot({ path: path.join(SHOTS, 'screenshot-phone-menu.png') });
    // A tap on the story folds the menu again.
    await page.touchscreen.tap(20, height - 15);
    assert.equal(await page.locator('#scarica').isVisible(), false);
    await command(page, 'fine');
    bigEnough(await boxes(page, '#risposte button'), 'at a question');
  });

  test('with a minimum font size of 24, a larger default and wide characters, nothing goes sideways', (t) => unlessUnsupported(t, async () => {
    // The profile goes however the case ends, an engine that takes no font
    // sizes included.
    await inProfile(async (profile) => {
      let context;
      try {
        context = await launchBrowser(profile, DESKTOP);
        const page = await context.newPage();
        await start(page);
        if (ENGINE !== 'firefox') {
          // The minimum holds, and so does the default, which may make it larger.
          const size = parseFloat(await page.evaluate(() => getComputedStyle(document.getElementById('gioco')).fontSize));
          assert.ok(size >= 24, `${size} px`);
        } else {
          // Firefox keeps to its minimum as it draws the text, while its
          // computed style still gives the size the page asked for: the size
          // is read from the width of the text drawn.
          const drawn = await page.evaluate(() => {
            const width = (size) => {
              const probe = document.createElement('span');
              probe.style.cssText = `position:absolute;white-space:pre;font-size:${size}`;
              probe.textContent = 'M'.repeat(80);
              document.getElementById('gioco').append(probe);
              const box = probe.getBoundingClientRect();
              probe.remove();
              return box.width;
            };
            return (100 * width('')) / width('100px');
          });
          assert.ok(Math.round(drawn) >= 24, `${drawn} px`);
        }
        await command(page, '日本語😀\t'.repeat(12));
        for (const width of [1920, 1600, 1280, 820, 390]) {
          await page.setViewportSize({ width, height: 800 });
          await page.waitForTimeout(50);
          const shown = await page.evaluate(() => ({
            scroll: document.documentElement.scrollWidth,
            width: document.documentElement.clientWidth,
            side: document.documentElement.classList.contains('affiancata'),
            game: document.getElementById('gioco').getBoundingClientRect().right,
            aside: document.querySelector('aside').getBoundingClientRect().left,
          }));
          assert.ok(shown.scroll <= shown.width, `${width}: ${JSON.stringify(shown)}`);
          assert.ok(!shown.side || shown.game <= shown.aside, `${width}: ${JSON.stringify(shown)}`);
        }
      } finally {
        await context?.close();
      }
    }, { webkit: { webprefs: { minimum_font_size: 24, default_font_size: 20 } } });
  }));
});

describe('keys and focus', () => {
  pageTest('a pasted block plays one command a line, in order; the last, unfinished, waits in the field', DESKTOP, async (page) => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.origin });
    await start(page);
    await page.evaluate(() => navigator.clipboard.writeText('nord\nprendi il messaggio\r\ninventario\ngua'));
    await page.keyboard.press('Control+V');
    await page.waitForFunction(() => window.bosco.transcript().includes('Cosa devo fare ? inventario\n'));
    await waitFor(page, 'line');
    assert.equal(await page.locator('#comando').inputValue(), 'gua');
    const lines = await storyLines(page);
    const typed = lines.filter((shown) => shown.startsWith(PROMPT) && shown !== PROMPT);
    assert.deepEqual(typed, ['nord', 'prendi il messaggio', 'inventario'].map((text) => PROMPT + text));
  });

  pageTest('after a yes/no answer no letter is lost, and an answer typed whole is still one', DESKTOP, async (page) => {
    await start(page);
    // N, then at once a command that begins with the answer's own letter.
    await command(page, 'fine');
    await answer(page, 'yes-no', () => page.keyboard.press('n'));
    await command(page, 'ovest');
    await command(page, 'fine');
    await answer(page, 'yes-no', () => page.keyboard.type('no\n'));
    await command(page, 'nord');
    const lines = await storyLines(page);
    assert.ok(lines.includes(PROMPT + 'ovest'));
    assert.ok(lines.includes(PROMPT + 'nord'));
    assert.equal(lines.slice(0, -1).filter((shown) => shown === PROMPT).length, 0);
    // Ctrl-S is the browser's, never a yes.
    await command(page, 'fine');
    await page.keyboard.press('Control+s');
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'yes-no');
    // "sì" typed whole on an Italian keyboard, whose ì comes as a key of its
    // own: the game is over, and no new one starts before another key.
    await page.keyboard.press('s');
    await waitFor(page, 'key');
    await page.evaluate(() => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ì', bubbles: true, cancelable: true })));
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.bosco.awaiting()), 'key');
    assert.equal((await storyLines(page)).filter((shown) => shown !== '').at(-1), GAME_OVER);
  });

  pageTest('a command typed twice in a row is recalled once', DESKTOP, async (page) => {
    await start(page);
    for (const typed of ['nord', 'guarda', 'guarda']) {
      await command(page, typed);
    }
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('#comando').inputValue(), 'nord');
  });

  pageTest('after a control beside the story the keys go back to the game, and the field keeps its focus', DESKTOP, async (page) => {
    await page.goto(site.url);
    await waitFor(page, 'key');
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    const transcript = page.waitForEvent('download');
    await page.click('#trascrizione');
    await pressKey(page, ' ');
    assert.equal((await transcript).suggestedFilename(), 'bosco.txt');
    assert.equal(downloads.length, 1);
    await pressKey(page, ' ');
    await command(page, 'fine');
    await page.click('#scarica');
    await yesNo(page, 'n');
    // From one command to the next the field is never left.
    await page.evaluate(() => {
      window.blurs = 0;
      document.getElementById('comando').addEventListener('blur', () => ++window.blurs);
    });
    for (const typed of ['nord', 'guarda l’insegna', 'sud']) {
      await command(page, typed);
    }
    assert.equal(await page.evaluate(() => window.blurs), 0);
    // The curly apostrophe of a phone's keyboard is the straight one.
    assert.ok((await storyLines(page)).includes(PROMPT + "guarda l'insegna"));
  });

  test('the page keeps of a typed line what the pipe keeps', async () => {
    const problems = [];
    const page = await openPage(browser, site, problems);
    const LINES = [
      'nord\tsud',
      'a\u0001b\u0008c\u001bd\u007fe',
      'uno\rdue',
      'c1\u0085x\u009fy\u00a0z',
      'accènti e ß, € e 日本',
      '\u00c2\u0085',
    ];
    try {
      await start(page);
      for (const text of LINES) {
        await answer(page, 'line', async () => {
          await page.locator('#comando').evaluate((field, value) => { field.value = value; }, text);
          await page.keyboard.press('Enter');
        });
      }
      const pipe = (await playPipe([key(' '), key(' '), ...LINES.map(line)])).output.toString('utf8');
      const echoes = (text) => text.split('\n').filter((shown) => shown.startsWith(PROMPT) && shown !== PROMPT);
      assert.deepEqual(echoes(await page.evaluate(() => window.bosco.transcript())), echoes(pipe));
    } finally {
      await page.context().close();
    }
    assert.deepEqual(problems, []);
  });
});

describe('a whole night of play', () => {
  pageTest('the live region is told only what is new, the story is laid out in blocks, and the boxes around it stay as they are', DESKTOP, async (page) => {
    await start(page);
    // Every text added to the story, each once, in order; a text changed in
    // place would be told again.
    await page.evaluate(() => {
      window.added = '';
      const seen = new WeakSet();
      const take = (node) => {
        if (node.nodeType !== Node.TEXT_NODE) {
          node.childNodes.forEach(take);
        } else if (!seen.has(node)) {
          seen.add(node);
          window.added += node.data;
        }
      };
      new MutationObserver((changes) => {
        for (const change of changes) {
          if (change.type === 'characterData') {
            window.added += '<changed>';
          }
          change.addedNodes.forEach(take);
        }
      }).observe(document.getElementById('storia'), { childList: true, subtree: true, characterData: true });
      // A style or a class changed on the story's box, or on one around it,
      // is one Firefox answers by laying out every line of the story again.
      window.restyled = [];
      const restyles = new MutationObserver((changes) => {
        window.restyled.push(...changes.map((change) => `${change.target.id || change.target.localName} ${change.attributeName}`));
      });
      for (let box = document.getElementById('storia'); box; box = box.parentElement) {
        restyles.observe(box, { attributeFilter: ['style', 'class'] });
      }
    });
    const before = await page.evaluate(() => window.bosco.transcript());
    for (let i = 0; i < 12; ++i) {
      await command(page, i % 2 ? 'sud' : 'nord');
    }
    // The Sì and No buttons stand lower than the field does.
    await command(page, 'fine');
    await yesNo(page, 'n');
    const [added, after] = await page.evaluate(() => [window.added, window.bosco.transcript()]);
    assert.equal(added, after.slice(before.length));
    assert.deepEqual(await page.evaluate(() => window.restyled), []);
    const blocks = await page.locator('#storia .blocco').count();
    assert.ok(blocks >= 3, `${blocks} blocks`);
  });

  pageTest('a reload comes back to the same story at the same prompt, without its pauses', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    await command(page, 'prendi il messaggio');
    await command(page, 'fine');
    await yesNo(page, 'n');
    for (const step of walk(rooms, 2, ZOMBIE_GRAVEYARD)) {
      await command(page, step);
    }
    // A death, with its pause of 3 units, and a new game.
    await command(page, 'nord');
    await pressKey(page, ' ');
    await yesNo(page, 's');
    await throughTitle(page);
    await command(page, 'guarda');
    await page.keyboard.type('inv');
    const lines = await storyLines(page);
    const started = Date.now();
    await page.reload();
    await waitFor(page, 'line');
    assert.ok(Date.now() - started < 2500, `${Date.now() - started} ms`);
    assert.deepEqual(await storyLines(page), lines);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'comando');
    assert.equal(await page.locator('#comando').inputValue(), 'inv');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('#comando').inputValue(), 'guarda');

    // A new game at the player's word, once asked.
    await page.click('#nuova');
    await page.click('#conferma button:text-is("Sì")');
    await waitFor(page, 'key');
    assert.equal((await storyLines(page)).filter((shown) => shown.includes(TITLE)).length, 1);
    await pressKey(page, ' ');
    // A session kept by another version of the game is played again where
    // the new one still follows it, and the page says so; where it does
    // not, the page says so, and a new game starts at the player's word.
    // The page writes
    // its session only as the game is answered, so it is changed here
    // between two answers.
    const another = (events) => page.evaluate((replaced) => {
      const head = JSON.parse(localStorage.getItem('bosco/sessione'));
      localStorage.setItem('bosco/sessione', JSON.stringify({ ...head, game: 'another' }));
      if (replaced) {
        localStorage.setItem('bosco/sessione/0', JSON.stringify(replaced));
      }
    }, events);
    await another(null);
    await page.reload();
    await waitFor(page, 'key');
    assert.match(await page.locator('#esito').textContent(), /la partita continua/);
    assert.equal((await storyLines(page)).filter((shown) => shown.includes('Un rumore ti riscuote.')).length, 1);
    await another([{ read: null }]);
    await page.reload();
    await page.waitForFunction(() => /non riesce a riprendere/.test(document.getElementById('storia').textContent));
    await page.click('.avviso button');
    await waitFor(page, 'key');
    assert.equal((await storyLines(page)).filter((shown) => shown.includes('Un rumore ti riscuote.')).length, 0);
  });

  pageTest('a pause of 3 units lasts 3 units of the game\'s own', DESKTOP, async (page) => {
    await start(page);
    for (const step of walk(rooms, 1, ZOMBIE_GRAVEYARD)) {
      await command(page, step);
    }
    const unit = await pauseUnit(page);
    const started = Date.now();
    await answer(page, 'line', async () => {
      await page.keyboard.type('nord');
      await page.keyboard.press('Enter');
    });
    await waitFor(page, 'key');
    const lasted = Date.now() - started;
    assert.ok(lasted >= 3 * unit - 20 && lasted < 3 * unit + 1000, `${lasted} ms for 3 units of ${unit} ms`);
  });
});

describe('saves that travel', () => {
  pageTest('a game saved before a reload is restored by RIPRENDI after it', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'nord');
    await command(page, 'prendi il messaggio');
    await command(page, 'salva');
    assert.deepEqual((await lastAnswer(page, 'salva')).slice(0, 3), ['', '', 'Sei ad un bivio.']);
    await command(page, 'sud');
    await page.reload();
    await waitFor(page, 'line');
    await command(page, 'riprendi');
    const restored = await lastAnswer(page, 'riprendi');
    assert.equal(restored[2], 'Sei ad un bivio.');
    assert.ok(!restored.includes('Vedo un messaggio accartocciato.'));
  });

  pageTest('a game saved in one tab is restored in another opened before it, once it takes the game back', DESKTOP, async (earlier) => {
    await start(earlier);
    const later = await earlier.context().newPage();
    await later.goto(site.url);
    await waitFor(later, 'line');
    await command(later, 'nord');
    await command(later, 'salva');
    await command(later, 'sud');
    await earlier.click('.avviso button');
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

  pageTest('a game saved by the terminal game goes on in the page; a file that is no save replaces nothing', DESKTOP, async (page) => {
    const native = await playPipe([key(' '), key(' '), line('nord'), line('prendi il messaggio'), line('salva')]);
    const padded = (length) => Buffer.concat([native.save, Buffer.alloc(length - native.save.length, ' ')]);
    const UPLOADS = [
      { name: 'the terminal game\'s save', bytes: native.save, taken: true },
      // As long as the terminal game reads, and one byte longer.
      { name: 'the save padded to 65,536 bytes', bytes: padded(65536), taken: true },
      { name: 'the save padded to 65,537 bytes', bytes: padded(65537), taken: false },
      { name: 'a damaged save', bytes: Buffer.from(native.save.toString('latin1').replace(/,/g, ';x'), 'latin1'), taken: false },
      { name: 'a JPEG', bytes: Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0xff, 0xd9]), taken: false },
      { name: 'an HTML page', bytes: Buffer.from('<!doctype html><title>1, 2, 3</title><p>4 5 6</p>\n'), taken: false },
      { name: 'an empty file', bytes: Buffer.alloc(0), taken: false },
      { name: '10 MB of digits', bytes: Buffer.alloc(10 * 1024 * 1024, '1\r\n'), taken: false },
    ];
    await start(page);
    await command(page, 'salva');
    for (const { name, bytes, taken } of UPLOADS) {
      const said = await upload(page, bytes);
      await command(page, 'riprendi');
      const shown = await lastAnswer(page, 'riprendi');
      if (taken) {
        assert.match(said, /RIPRENDI/, name);
        // Kept byte for byte, however long: it downloads as it came.
        assert.deepEqual((await downloaded(page, '#scarica')).bytes, bytes, name);
        assert.equal(shown[2], 'Sei ad un bivio.', name);
        await command(page, 'inventario');
        assert.ok((await lastAnswer(page, 'inventario')).some((text) => text.includes('un messaggio accartocciato')), name);
      } else {
        // The save kept before stays, and RIPRENDI finds it.
        assert.match(said, NOT_A_SAVE, name);
        assert.equal(shown[2], 'Sei ad un bivio.', name);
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

  // The game's code cut off by the network going away while it comes, or
  // refused by the server: the page says so, and its button tries again.
  const FAILED_DOWNLOADS = {
    'the network lost during the download': async (page, route) => {
      // Once the page's scripts have come and wait for the game's code.
      await page.waitForFunction(() => window.bosco);
      await page.context().setOffline(true);
      return async () => {
        await page.context().setOffline(false);
        await route.continue().catch(() => {});
      };
    },
    'an error from the server': async (page, route) => {
      await route.fulfill({ status: 503, body: 'busy' });
      return async () => {};
    },
  };
  for (const [failure, fail] of Object.entries(FAILED_DOWNLOADS)) {
    test(`${failure}: the page says the game did not come, and tries again`, async () => {
      const problems = [];
      const page = await openPage(browser, site, problems);
      let failing = true;
      let restore = async () => {};
      await page.route('**/bosco.wasm', async (route) => {
        if (failing) {
          failing = false;
          restore = await fail(page, route);
        } else {
          await route.continue();
        }
      });
      try {
        await page.goto(site.url);
        await page.waitForFunction(() => document.querySelector('#storia .avviso')?.textContent.includes('non è arrivato'));
        await restore();
        await page.click('#storia .avviso button');
        await waitFor(page, 'key');
      } finally {
        await page.context().close();
      }
      // What failed on purpose, and the icon asked for while the network was away.
      assert.deepEqual(problems.filter((problem) => !/bosco\.(wasm|svg)|503|ERR_INTERNET_DISCONNECTED/.test(problem)), []);
    });
  }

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
    await waitFor(page, 'line');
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
      // The first worker of a first visit is no new version.
      assert.equal(await page.locator('#esito').textContent(), '');
      // A new build: another page and another worker.
      const index = path.join(copy, 'index.html');
      await writeFile(index, (await readFile(index, 'utf8')).replace('<title>Fuga dal bosco</title>', '<title>Fuga dal bosco, di nuovo</title>'));
      const worker = path.join(copy, 'sw.js');
      await writeFile(worker, (await readFile(worker, 'utf8')).replace(/const VERSION = '[^']*'/, "const VERSION = 'bosco-nuova'"));
      // The page in use stays the version it loaded, and says a new one is ready.
      await page.reload();
      await waitFor(page, 'key');
      await page.evaluate(async () => {
        while ((await caches.keys()).join() !== 'bosco-nuova') {
          await new Promise((wait) => setTimeout(wait, 20));
        }
      });
      assert.equal(await page.title(), 'Fuga dal bosco');
      assert.match(await page.locator('#esito').textContent(), /nuova versione/);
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

  test('the server sends its safety headers, answers only its own names, and closes idle connections', async () => {
    const own = await serve({ root: SITE, port: 0, idle: 300 });
    const port = own.server.address().port;
    const ask = (host) => new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port, path: '/', headers: { host } }, (response) => {
        response.resume();
        resolve(response);
      }).on('error', reject);
    });
    try {
      for (const [host, status] of [[`127.0.0.1:${port}`, 200], [`localhost:${port}`, 200], [`bosco.example:${port}`, 421], ['127.0.0.1', 421]]) {
        const response = await ask(host);
        assert.equal(response.statusCode, status, host);
        assert.match(response.headers['content-security-policy'], /frame-ancestors 'none'/, host);
        assert.equal(response.headers['x-content-type-options'], 'nosniff', host);
        assert.equal(response.headers['referrer-policy'], 'no-referrer', host);
      }
      // A connection that sends nothing is closed by the server within ten
      // times its idle timeout; one it keeps fails the case, rather than
      // wait for ever.
      const socket = net.connect(port, '127.0.0.1');
      const closed = await new Promise((resolve, reject) => {
        const late = setTimeout(() => resolve(false), 3000);
        socket.on('close', () => {
          clearTimeout(late);
          resolve(true);
        }).on('error', reject);
      });
      socket.destroy();
      assert.ok(closed, 'an idle connection still open after 3000 ms');
    } finally {
      own.server.close();
      own.server.closeAllConnections();
    }
  });

  test('the manifest makes the game an app a phone can put on its home screen', (t) => unlessUnsupported(t, async () => {
    // A profile on disk: Chromium installs nothing from a passing one.
    const profile = await mkdtemp(path.join(tmpdir(), 'bosco-profile-'));
    let context;
    try {
      context = await launchBrowser(profile, PHONE);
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
      await context?.close();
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

  pageTest('the focus is seen, controls have edges in forced colours, and what a control said is cleared', DESKTOP, async (page) => {
    const luminance = (rgb) => {
      const [r, g, b] = rgb.match(/\d+/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ring = () => page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return { width: parseFloat(style.outlineWidth), style: style.outlineStyle, color: style.outlineColor, behind: getComputedStyle(document.documentElement).backgroundColor };
    });
    await start(page);
    for (const press of [null, 'Tab']) {
      if (press) {
        await page.keyboard.press(press);
      }
      const shown = await ring();
      const [light, dark] = [luminance(shown.color), luminance(shown.behind)].sort((a, b) => b - a);
      assert.ok(shown.width >= 2 && shown.style !== 'none', JSON.stringify(shown));
      assert.ok((light + 0.05) / (dark + 0.05) >= 3, JSON.stringify(shown));
    }
    await page.keyboard.press('Enter');
    assert.notEqual(await page.locator('#esito').textContent(), '');
    await command(page, 'guarda');
    assert.equal(await page.locator('#esito').textContent(), '');
    await page.emulateMedia({ forcedColors: 'active' });
    const edges = await page.$$eval('aside button', (buttons) => buttons
      .filter((button) => button.getClientRects().length > 0)
      .map((button) => getComputedStyle(button).borderTopStyle + ' ' + getComputedStyle(button).borderTopWidth));
    assert.ok(edges.length > 0 && edges.every((edge) => edge.startsWith('solid') && !edge.endsWith(' 0px')), edges.join());
  });

  pageTest('every control is reached by the keyboard, and works from it', DESKTOP, async (page) => {
    await start(page);
    await command(page, 'salva');
    const reached = [];
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => {
        const element = document.activeElement;
        return `${element.id}: ${element.getAttribute('aria-label') || element.textContent}`;
      }));
    }
    assert.deepEqual(reached, [
      "annulla: Annulla l'ultimo comando",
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
