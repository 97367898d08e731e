'use strict';

// The page around the game: the terminal widget, the keys that go in, the
// bytes that come out, and the reading aids beside the screen.
(function () {
  const COLUMNS = 80;
  const MIN_ROWS = 25;
  const FONT = 'ui-monospace, "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';

  const screenElement = document.getElementById('schermo');
  const aids = document.getElementById('aiuti');

  // The width and height of one character cell per pixel of font size, so
  // that 80 columns fill the window's width whatever font the system has.
  function cellShape() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px;line-height:normal';
    probe.style.fontFamily = FONT;
    probe.textContent = 'M'.repeat(COLUMNS);
    document.body.appendChild(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return { width: box.width / COLUMNS / 100, height: box.height / 100 };
  }

  const cell = cellShape();

  // The largest font with which 80 columns fill the window's width and at
  // least 25 rows its height; then as many rows as the height holds.
  function layout() {
    const width = document.documentElement.clientWidth * 0.98;
    const height = window.innerHeight - aids.getBoundingClientRect().height - 40;
    const byWidth = width / (COLUMNS * cell.width);
    const byHeight = height / (MIN_ROWS * cell.height);
    const fontSize = Math.max(6, Math.floor(Math.min(byWidth, byHeight) * 2) / 2);
    const rows = Math.max(MIN_ROWS, Math.floor(height / (fontSize * cell.height)));
    return { fontSize, rows };
  }

  const start = layout();
  const term = new Terminal({
    cols: COLUMNS,
    rows: start.rows,
    fontSize: start.fontSize,
    fontFamily: FONT,
    cursorBlink: true,
    // The whole session stays readable and downloadable, clears included.
    scrollback: 100000,
    scrollOnEraseInDisplay: true,
  });
  term.open(screenElement);

  function fit() {
    const size = layout();
    if (size.fontSize !== term.options.fontSize) {
      term.options.fontSize = size.fontSize;
    }
    if (size.rows !== term.rows) {
      term.resize(COLUMNS, size.rows);
    }
  }

  // The widget's cells are what the font really gives, which the probe only
  // guesses: measure them once drawn and fit again.
  const drawn = screenElement.querySelector('.xterm-screen').getBoundingClientRect();
  if (drawn.width > 0 && drawn.height > 0) {
    cell.width = drawn.width / COLUMNS / start.fontSize;
    cell.height = drawn.height / term.rows / start.fontSize;
    fit();
  }
  window.addEventListener('resize', fit);

  // The bytes typed, waiting for the game to read them; `arrival` is how the
  // game waits for the next one, or for a deadline, without stopping the page.
  const keyboard = {
    bytes: [],
    wake: null,
    encoder: new TextEncoder(),
    push(text) {
      for (const byte of this.encoder.encode(text)) {
        this.bytes.push(byte);
      }
      if (this.wake && this.bytes.length > 0) {
        this.wake(1);
      }
    },
    take() {
      return this.bytes.length > 0 ? this.bytes.shift() : -1;
    },
    arrival(milliseconds) {
      return new Promise((resolve) => {
        let timer = null;
        this.wake = (value) => {
          this.wake = null;
          if (timer !== null) {
            clearTimeout(timer);
          }
          resolve(value);
        };
        if (milliseconds >= 0) {
          timer = setTimeout(() => this.wake(0), milliseconds);
        }
      });
    },
  };

  // Ctrl-C belongs to the browser here: it copies the selection and never
  // reaches the game.
  term.attachCustomKeyEventHandler(function (event) {
    return !(event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'c');
  });
  term.onData(function (data) {
    keyboard.push(data.replace(/\x03/g, ''));
  });

  document.getElementById('lettore').addEventListener('change', function (event) {
    term.options.screenReaderMode = event.target.checked;
    term.focus();
  });

  // What the screen showed, line by line, as plain text.
  function transcript() {
    const buffer = term.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) {
      lines.push(buffer.getLine(y).translateToString(true));
    }
    while (lines.length > 0 && lines[lines.length - 1] === '') {
      lines.pop();
    }
    return lines.join('\n') + '\n';
  }

  document.getElementById('trascrizione').addEventListener('click', function (event) {
    event.preventDefault();
    const url = URL.createObjectURL(new Blob([transcript()], { type: 'text/plain;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'bosco.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    term.focus();
  });

  // For the browser's developer console and the page's own test: the screen
  // as the widget holds it.
  window.boscoTerminal = term;

  createBosco({
    keyboard,
    screen: (bytes) => term.write(bytes),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  });
  term.focus();
})();
