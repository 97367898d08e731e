'use strict';

// The page around the game. The game's text goes into the story as the
// page's own text; the page answers each of the game's waits with the
// browser's own controls: a text field for a command, any key or a tap for a
// key prompt, S or N (or a button) for a yes/no question. The saved game
// lives in localStorage, where the game's file services find it.
(function () {
  const COLUMNS = 80;
  // The story's font size on a screen wide enough for 80 columns of it:
  // as large as fits up to MAX, never below MIN; below MIN the text reflows.
  const MIN_SIZE = 16;
  const MAX_SIZE = 20;
  const SAVE_NAME = 'VARNO.SIT';
  // Line ends the game's console marks as its own 80-column wraps, and the
  // start of a cleared screen.
  const WRAP = '\v';
  const CLEAR = '\f';
  // What a typed line may not hold: control characters, as a pipe drops
  // them; a tab stays.
  const CONTROLS = /[\u0000-\u0008\u000a-\u001f\u007f-\u009f]/g;
  // After S or N has answered a question, the rest of the answer typed whole
  // as in the terminal ("sì", "no", and its Enter) is not taken for the next
  // wait: at most one of these letters, then Enter, within this time.
  const ANSWER_ENDS = { s: 'iì', n: 'o' };
  const ANSWER_TAIL_MS = 1000;

  const root = document.documentElement;
  const game = document.getElementById('gioco');
  const story = document.getElementById('storia');
  const field = document.getElementById('comando');
  const answers = document.getElementById('risposte');
  const outcome = document.getElementById('esito');
  const filler = document.getElementById('fondo');

  // The keyboard back to the command field, if the game waits for a line,
  // with what was typed there kept and the caret after it.
  function backToField() {
    if (waiting?.awaited === 'line' && document.activeElement !== field) {
      field.focus({ preventScroll: true });
      field.setSelectionRange(field.value.length, field.value.length);
    }
  }

  // What a control beside the story did; then the keyboard goes back.
  function say(text) {
    outcome.textContent = text;
    backToField();
  }

  // The page can do nothing but say why, in place of the loading line.
  function stop(text) {
    const notice = document.getElementById('attesa') || story.appendChild(document.createElement('span'));
    notice.className = 'avviso';
    notice.textContent = text;
  }

  // --- The saved game, kept in localStorage one character a byte -----------

  function storage() {
    try {
      return window.localStorage; // throws where the browser forbids it
    } catch {
      return null;
    }
  }

  const files = {
    // The file's text, or null when there is none or no storage to hold it.
    read(name) {
      try {
        return storage()?.getItem('bosco/' + name) ?? null;
      } catch {
        return null;
      }
    },
    // Whether the storage kept the text: it refuses (blocked, or over its
    // quota) all of it or none of it.
    write(name, text) {
      try {
        const kept = storage();
        if (!kept) {
          return false;
        }
        kept.setItem('bosco/' + name, text);
        return true;
      } catch {
        return false;
      }
    },
  };

  function bytesOf(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i);
    }
    return bytes;
  }

  function download(name, parts, type) {
    const url = URL.createObjectURL(new Blob(parts, { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // --- The layout: 80 columns where they fit, reflowed text where not -------

  // The width of one character of the story's font per pixel of font size.
  const cell = (function () {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;font-size:100px';
    probe.textContent = 'M'.repeat(COLUMNS);
    game.appendChild(probe);
    const width = probe.getBoundingClientRect().width / COLUMNS / 100;
    probe.remove();
    return width || 0.6;
  })();

  function layout() {
    const style = getComputedStyle(document.querySelector('main'));
    const room = root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const rem = parseFloat(getComputedStyle(root).fontSize);
    const aside = 17 * rem; // its column and the gap before it, as the style sets them
    const side = room - aside >= COLUMNS * cell * MIN_SIZE;
    const column = side ? room - aside : room;
    const size = Math.min(MAX_SIZE, Math.floor((column / (COLUMNS * cell)) * 4) / 4);
    root.classList.toggle('affiancata', side);
    root.classList.toggle('stretta', size < MIN_SIZE);
    root.style.setProperty('--corpo', Math.max(size, MIN_SIZE) + 'px');
    fitField();
    keepInView(null);
  }

  // The text field takes the rest of the prompt's line, or a line of its own
  // when too little is left of it.
  function fitField() {
    if (field.hidden) {
      return;
    }
    field.style.width = '0';
    const box = game.getBoundingClientRect();
    const left = field.getBoundingClientRect().left;
    const width = box.right - left - 1;
    field.style.width = width >= 8 * cell * MIN_SIZE ? width + 'px' : '100%';
  }

  // --- The story -------------------------------------------------------------

  // The whole session as the pipe edition prints it, for the transcript.
  let transcript = '';
  // Where the screen on show began.
  let screenStart = null;

  function showText(text) {
    document.getElementById('attesa')?.remove();
    transcript += text.replaceAll(WRAP, '\n').replaceAll(CLEAR, '');
    const added = document.createDocumentFragment();
    let cleared = null;
    for (const piece of text.split(/([\v\f])/)) {
      if (piece === WRAP) {
        const wrap = document.createElement('span');
        wrap.className = 'a-capo';
        wrap.setAttribute('aria-hidden', 'true');
        wrap.textContent = '\n';
        added.appendChild(wrap);
      } else if (piece === CLEAR) {
        cleared = document.createElement('span');
        cleared.className = 'schermo';
        added.appendChild(cleared);
      } else if (piece !== '') {
        added.appendChild(document.createTextNode(piece));
      }
    }
    story.appendChild(added);
    if (cleared) {
      screenStart = cleared;
    }
    keepInView(cleared);
  }

  // A cleared screen starts at the top of the view, with what came before it
  // above; then the view follows the end of the text, as a terminal scrolls.
  function keepInView(cleared) {
    const top = parseFloat(getComputedStyle(document.querySelector('main')).paddingTop);
    if (screenStart) {
      const shown = filler.getBoundingClientRect().top - screenStart.getBoundingClientRect().top + top;
      filler.style.height = Math.max(0, window.innerHeight - shown) + 'px';
    }
    if (cleared) {
      window.scrollTo(0, window.scrollY + cleared.getBoundingClientRect().top - top);
    }
    const bottom = window.visualViewport ? window.visualViewport.height : window.innerHeight;
    const below = game.getBoundingClientRect().bottom - bottom;
    if (below > 0) {
      window.scrollBy(0, below + top);
    }
  }

  // --- The player's answers --------------------------------------------------

  // The wait the game is in: what it awaits and how to hand the answer over.
  let waiting = null;
  // The bytes of the last answer, until the game has taken them.
  let answer = new Uint8Array(0);
  let answerTail = null;
  const encoder = new TextEncoder();

  // The commands typed on this page, for Up and Down, and where in them the
  // field stands; `draft` keeps what was being typed before going up.
  const history = [];
  let recalled = 0;
  let draft = '';

  let waits = 0;

  function awaitLine(awaited) {
    return new Promise((resolve) => {
      waiting = { awaited, resolve };
      ++waits;
      root.classList.toggle('tasto', awaited === 'key');
      if (awaited === 'line') {
        field.value = '';
        field.hidden = false;
        recalled = history.length;
        fitField();
        backToField();
      } else if (awaited === 'yes-no') {
        answers.hidden = false;
      }
      keepInView(null);
      startKeeping();
    });
  }

  function send(text) {
    const { resolve } = waiting;
    waiting = null;
    field.hidden = true;
    answers.hidden = true;
    root.classList.remove('tasto');
    answer = encoder.encode(text);
    resolve(answer.length);
  }

  function sendLine() {
    const line = field.value.replace(CONTROLS, '');
    if (line.trim() !== '' && history.at(-1) !== line) {
      history.push(line);
    }
    send(line);
  }

  function recall(step) {
    const at = recalled + step;
    if (at < 0 || at > history.length) {
      return;
    }
    if (recalled === history.length) {
      draft = field.value;
    }
    recalled = at;
    field.value = at === history.length ? draft : history[at];
    field.setSelectionRange(field.value.length, field.value.length);
  }

  const CONTROL = 'a, button, input, select, textarea, summary';

  document.addEventListener(
    'keydown',
    (event) => {
      // The browser's shortcuts stay the browser's: Ctrl-C copies, Ctrl-D
      // bookmarks, Tab moves on.
      if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) {
        return;
      }
      const key = event.key;
      const typing = key === 'Enter' || [...key].length === 1;
      if (answerTail && typing) {
        const ending = key === 'Enter' || answerTail.letters.includes(key.toLowerCase());
        if (ending && performance.now() < answerTail.until) {
          event.preventDefault();
          answerTail = key === 'Enter' ? null : { ...answerTail, letters: '' };
          return;
        }
        answerTail = null;
      }
      if (!waiting || (event.target !== field && event.target.closest?.(CONTROL))) {
        return;
      }
      if (waiting.awaited === 'line') {
        // Typed anywhere but in another control, it goes to the command line.
        backToField();
        if (key === 'Enter') {
          event.preventDefault();
          sendLine();
        } else if (key === 'ArrowUp' || key === 'ArrowDown') {
          event.preventDefault();
          recall(key === 'ArrowUp' ? -1 : 1);
        }
      } else if (waiting.awaited === 'yes-no') {
        if (/^[sn]$/i.test(key)) {
          event.preventDefault();
          answerTail = { letters: ANSWER_ENDS[key.toLowerCase()], until: performance.now() + ANSWER_TAIL_MS };
          send(key);
        }
      } else if (typing) {
        // A key prompt: every key that types a character, and Enter, goes to
        // the game, which takes the ones it asked for.
        event.preventDefault();
        send(key === 'Enter' ? '' : key);
      }
    },
    true,
  );

  answers.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button && waiting?.awaited === 'yes-no') {
      send(button.value);
    }
  });

  // A click or a tap on the story passes a key prompt; one anywhere outside
  // a control gives the keyboard back to the command field. Selecting text
  // to copy it does neither.
  document.addEventListener('click', (event) => {
    if (event.target.closest(CONTROL) || !document.getSelection().isCollapsed || !waiting) {
      return;
    }
    if (waiting.awaited === 'key' && (game.contains(event.target) || filler.contains(event.target))) {
      send(' ');
    } else {
      backToField();
    }
  });

  window.addEventListener('resize', layout);
  window.visualViewport?.addEventListener('resize', () => keepInView(null));

  // --- Beside the story -------------------------------------------------------

  let started = null;

  document.getElementById('scarica').addEventListener('click', () => {
    const text = files.read(SAVE_NAME);
    if (text === null) {
      say(storage()
        ? "Non c'è ancora nessuna partita salvata: scrivi SALVA nel gioco."
        : 'Il browser non permette di conservare la partita.');
      return;
    }
    download(SAVE_NAME, [bytesOf(text)], 'application/octet-stream');
    say('Partita scaricata come ' + SAVE_NAME + '.');
  });

  const chooser = document.getElementById('file');
  document.getElementById('carica').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', async () => {
    const file = chooser.files[0];
    chooser.value = '';
    if (!file || !started) {
      return;
    }
    // No more than the game's reader takes, and one byte to show there is more.
    const limit = (await started)._uploadLimit();
    const bytes = new Uint8Array(await file.slice(0, limit).arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 4096));
    }
    if (files.write(SAVE_NAME, text)) {
      say('Partita caricata: scrivi RIPRENDI nel gioco per continuarla.');
    } else {
      say('Non riesco a caricare la partita: il browser non permette di conservarla.');
    }
  });

  document.getElementById('trascrizione').addEventListener('click', () => {
    download('bosco.txt', [transcript], 'text/plain;charset=utf-8');
    say('Trascrizione scaricata come bosco.txt.');
  });

  // --- Start ------------------------------------------------------------------

  // After one visit the site is kept by the service worker, so the game
  // starts without the network too. Asked for once the game is up, so it
  // takes nothing from the game's own start.
  let keeping = false;
  function startKeeping() {
    if (!keeping && 'serviceWorker' in navigator) {
      keeping = true;
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn('bosco: the site is not kept for offline play:', error));
    }
  }

  layout();
  if (location.protocol === 'file:') {
    stop('Questa pagina non si apre dal disco: va servita da un server web. ' +
      'Nella cartella del gioco scrivi «make serve» e apri http://127.0.0.1:8000/ nel browser.');
  } else if (typeof WebAssembly !== 'object') {
    stop('Questo browser non può eseguire WebAssembly, che serve al gioco: ' +
      'prova con un browser più recente, o riattiva WebAssembly se è stato disattivato.');
  } else {
    started = createBosco({
      showText,
      awaitLine,
      takeLine: () => answer,
      readFile: files.read,
      writeFile: files.write,
      reportFailure(line) {
        console.error(line);
        stop('Il gioco si è fermato per un errore interno. Ricarica la pagina per ricominciare.');
      },
      onAbort(what) {
        console.error('bosco:', what);
        stop('Il gioco non è riuscito a partire. Ricarica la pagina per riprovare.');
      },
    });
    started.catch(() => {});
  }

  // For the browser's developer console and the page's own test: the
  // session so far, what the game waits for, and how many waits there were.
  window.bosco = {
    transcript: () => transcript,
    awaiting: () => waiting?.awaited ?? null,
    waits: () => waits,
  };
})();
