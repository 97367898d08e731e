// The page as it reads: the browser's own font size, the game's end set
// apart, an epitaph as the game lays it out, the command on the prompt's
// line, and the panel's heading in view with the help open.
import { describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  DESKTOP, GAME_OVER, PHONE, command, inProfile, launchBrowser, pressKey, storyLines, test, throughTitle, touchScreen,
  unlessUnsupported, waitFor, walk, yesNo,
} from '../driver.mjs';
import { NARROW, pageCases, ZOMBIE_GRAVEYARD } from './page-cases.mjs';

const cases = pageCases();
const { pageTest, start } = cases;

// Where each of `texts` starts, drawn: its left edge from the story's.
const startsOf = (page, texts) => page.evaluate((wanted) => {
  const game = document.getElementById('gioco').getBoundingClientRect();
  const walker = document.createTreeWalker(document.getElementById('storia'), NodeFilter.SHOW_TEXT);
  const found = {};
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (const text of wanted) {
      const at = node.data.indexOf(text);
      if (at >= 0) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        found[text] = range.getBoundingClientRect().left - game.left;
      }
    }
  }
  return { found, width: game.width };
}, texts);

describe('reading', () => {
  test('the browser\'s own font size counts, for the story and the page around it', (t) => unlessUnsupported(t, async () => {
    await inProfile(async (profile) => {
      const context = await launchBrowser(profile, DESKTOP);
      try {
        const page = await context.newPage();
        await start(page);
        // Each at least what it is at the default of 16 px, grown by half:
        // the small print of the status as much as the rest.
        const sizes = await page.evaluate(() => Object.fromEntries(['#gioco', '#scarica', 'details p', '#esito']
          .map((selector) => [selector, parseFloat(getComputedStyle(document.querySelector(selector)).fontSize)])));
        for (const [selector, size] of Object.entries(sizes)) {
          assert.ok(size >= (selector === '#esito' ? 0.9 * 24 : 24), `${selector}: ${size} px`);
        }
      } finally {
        await context.close();
      }
    }, { webkit: { webprefs: { default_font_size: 24 } } });
  }));

  pageTest('on a phone the game\'s end stands apart from its last line', NARROW, async (page) => {
    await start(page);
    await command(page, 'fine');
    await yesNo(page, 's');
    await waitFor(page, 'key');
    const lines = (await storyLines(page)).filter((shown) => shown !== '');
    assert.equal(lines.at(-1), GAME_OVER);
    const apart = await page.evaluate(() => {
      const end = document.querySelector('#storia .fine').getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(document.querySelector('#storia .fine').previousSibling);
      return end.top - range.getBoundingClientRect().bottom;
    });
    assert.ok(apart > 0, `${apart} px apart`);
  });

  pageTest('on a phone an epitaph keeps the game\'s layout: each line set in by its share of the line', NARROW, async (page) => {
    await start(page);
    for (const step of walk(cases.rooms, 1, ZOMBIE_GRAVEYARD)) {
      await command(page, step);
    }
    await command(page, 'nord');
    await pressKey(page, ' ');
    await waitFor(page, 'yes-no');
    // The epitaph's lines, and how far the game set each in, in columns.
    const EPITAPH = [['Ora sei morto.', 14], ['Le tue ossa', 0], ['in questo bosco', 5], ['Ma non ti preoccupare', 11],
      ['diventerai uno zombi.', 0], ['Che culo!', 34]];
    const { found, width } = await startsOf(page, EPITAPH.map(([text]) => text));
    for (const [text, columns] of EPITAPH) {
      assert.ok(Math.abs(found[text] - (columns / 80) * width) < 2, `${text}: at ${found[text]} of ${width}`);
    }
  });

  pageTest('on a touch screen the typed command stands on the prompt\'s line', PHONE, async (page) => {
    await page.goto(cases.site.url);
    await touchScreen(page);
    await throughTitle(page);
    await page.keyboard.type('nord');
    const off = await page.evaluate(() => {
      const field = document.getElementById('comando').getBoundingClientRect();
      const range = document.createRange();
      const marker = document.querySelector('#storia .blocco:last-child');
      range.selectNodeContents(marker);
      const rects = [...range.getClientRects()].filter((rect) => rect.width > 0);
      const line = rects.at(-1);
      return (field.top + field.bottom) / 2 - (line.top + line.bottom) / 2;
    });
    assert.ok(Math.abs(off) < 2, `the field's middle ${off} px off the line's`);
  });

  pageTest('on a desktop, far down the story, the help opened leaves the panel\'s heading in view', DESKTOP, async (page) => {
    await start(page);
    for (let i = 0; i < 12; ++i) {
      await command(page, i % 2 ? 'sud' : 'nord');
    }
    await page.click('summary');
    const heading = await page.evaluate(() => document.getElementById('partita').getBoundingClientRect().top);
    assert.ok(heading >= 0, `the heading at ${heading} px`);
  });
});
