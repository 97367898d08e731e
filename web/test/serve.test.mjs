// The site's own server on a small site of its own, without a browser: the
// names it answers to, the requests it refuses, and how long it waits for a
// request's headers.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { IDLE_MS, serve } from '../serve.mjs';

let root;

before(async () => {
  root = await mkdtemp(path.join(tmpdir(), 'bosco-serve-'));
  await writeFile(path.join(root, 'index.html'), '<!doctype html><title>bosco</title>\n');
});

after(() => rm(root, { recursive: true, force: true }));

// The first line of the server's answer to the bytes of a request, sent as
// they are; null when it closes without one.
function exchange(port, request) {
  return new Promise((resolve, reject) => {
    let answer = '';
    const socket = net.connect(port, '127.0.0.1', () => socket.write(request));
    socket.on('data', (bytes) => {
      answer += bytes;
      if (answer.includes('\r\n')) {
        resolve(answer.slice(0, answer.indexOf('\r\n')));
        socket.destroy();
      }
    });
    socket.on('close', () => resolve(null));
    socket.on('error', reject);
  });
}

async function withServer(options, body) {
  const own = await serve({ root, port: 0, ...options });
  try {
    await body(own.server.address().port, own.server);
  } finally {
    own.server.close();
  }
}

describe('the site\'s server', () => {
  test('answers its own names and refuses a request that names another host, or two', () =>
    withServer({}, async (port) => {
      const cases = [
        ['a path for its own name', `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 200],
        ['a name in capitals', `GET / HTTP/1.1\r\nHost: LOCALHOST:${port}\r\n\r\n`, 200],
        ['another name', `GET / HTTP/1.1\r\nHost: bosco.example:${port}\r\n\r\n`, 421],
        ['its name without its port', 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n', 421],
        ['a whole URL of its own', `GET http://127.0.0.1:${port}/ HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 200],
        ['a whole URL of another host', `GET http://bosco.example/ HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 400],
        ['a whole URL of its name on another port', `GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 400],
        ['a whole URL of another scheme', `GET https://127.0.0.1:${port}/ HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 400],
        ['an asterisk', `OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 400],
        ['two Host headers', `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nHost: bosco.example\r\n\r\n`, 400],
        ['two Host headers of its own', `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nhost: localhost:${port}\r\n\r\n`, 400],
        ['no Host header', 'GET / HTTP/1.0\r\n\r\n', 400],
      ];
      for (const [name, request, status] of cases) {
        assert.equal(await exchange(port, request), `HTTP/1.1 ${status} ${{ 200: 'OK', 400: 'Bad Request', 421: 'Misdirected Request' }[status]}`, name);
      }
    }));

  // What a browser sends for http://127.0.0.1/, as `make serve PORT=80` serves it.
  test('on port 80 takes a name without its port', async (t) => {
    let own;
    try {
      own = await serve({ root, port: 80 });
    } catch (error) {
      t.skip(`port 80 cannot be had here: ${error.code}`);
      return;
    }
    try {
      for (const host of ['127.0.0.1', 'localhost', '127.0.0.1:80']) {
        assert.equal(await exchange(80, `GET / HTTP/1.1\r\nHost: ${host}\r\n\r\n`), 'HTTP/1.1 200 OK', host);
      }
      assert.equal(await exchange(80, 'GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'), 'HTTP/1.1 200 OK');
      assert.equal(await exchange(80, 'GET / HTTP/1.1\r\nHost: bosco.example\r\n\r\n'), 'HTTP/1.1 421 Misdirected Request');
    } finally {
      own.server.close();
    }
  });

  // A byte of a header every 50 ms would keep any timer of idleness from
  // ever running out; the request is closed all the same, long before the
  // trickle would end, and told why. A connection that never began a request
  // (a browser's spare one) is closed without a word.
  test('closes a connection whose headers trickle in, and an idle one', () =>
    withServer({ idle: 300 }, async (port) => {
      const cases = [
        ['headers that trickle in', `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Slow: `, 'HTTP/1.1 408 Request Timeout'],
        ['an idle connection', '', ''],
      ];
      for (const [name, start, answer] of cases) {
        const socket = net.connect(port, '127.0.0.1');
        await new Promise((resolve) => socket.once('connect', resolve));
        let received = '';
        socket.on('data', (bytes) => { received += bytes; });
        socket.on('error', () => {});
        const closed = new Promise((resolve) => socket.once('close', () => resolve(true)));
        const pause = () => new Promise((resolve) => setTimeout(() => resolve(false), 50));
        socket.write(start);
        let trickled = 0;
        while (trickled < 100 && !(await Promise.race([closed, pause()]))) {
          if (start) {
            socket.write('a');
          }
          trickled++;
        }
        socket.destroy();
        assert.ok(trickled < 100, `${name}: still open after 100 pauses`);
        assert.equal(received.split('\r\n')[0], answer, name);
      }
    }));

  test('waits at most 10 s for a request\'s headers unless told otherwise', () =>
    withServer({}, async (port, server) => {
      assert.equal(IDLE_MS, 10000);
      const { headersTimeout, requestTimeout, connectionsCheckingInterval: checking } = server;
      // Found out at the first look after it has run out.
      assert.ok(checking > 0 && headersTimeout + checking <= IDLE_MS, `${headersTimeout} + ${checking} ms`);
      assert.ok(requestTimeout + checking <= IDLE_MS, `${requestTimeout} + ${checking} ms`);
      assert.ok(headersTimeout >= IDLE_MS / 2, `${headersTimeout} ms`);
    }));
});
