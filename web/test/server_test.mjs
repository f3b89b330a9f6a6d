// The local server: what it sends, with which headers, that no request path
// or link reaches a file outside its folder, and that bad requests, abandoned
// downloads and silent clients neither stop it nor keep what they held.
//   node --test web/test/server_test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import { resolveInRoot, startServer } from '../server.mjs';

// Short enough to watch in a test; the server's own default is 30 s.
const idleTimeoutMs = 400;
const bigFileBytes = 8 << 20;

let folder;
let root;
let server;
let page;
let bigRandom;
let bigText;

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nevrin3d-server-'));
  root = path.join(folder, 'site');
  fs.mkdirSync(path.join(root, 'data'), { recursive: true });
  page = `<!doctype html>${'page '.repeat(400)}`;
  fs.writeFileSync(path.join(root, 'index.html'), page);
  fs.writeFileSync(path.join(root, 'game.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(root, 'data', 'pack.bor'), 'pack');
  // Big enough that a client which stops reading leaves the server waiting.
  bigRandom = crypto.randomBytes(bigFileBytes);
  fs.writeFileSync(path.join(root, 'data', 'random.bor'), bigRandom);
  bigText = Buffer.from('the pack of a game that compresses well '.repeat(bigFileBytes / 40));
  fs.writeFileSync(path.join(root, 'data', 'text.bor'), bigText);
  fs.writeFileSync(path.join(folder, 'secret.txt'), 'outside');
  fs.writeFileSync(path.join(folder, 'site-other.txt'), 'beside');
  fs.mkdirSync(path.join(folder, 'elsewhere'));
  fs.writeFileSync(path.join(folder, 'elsewhere', 'index.html'), 'outside');
  fs.symlinkSync(path.join(folder, 'secret.txt'), path.join(root, 'passwd'));
  fs.symlinkSync(path.join(folder, 'elsewhere'), path.join(root, 'linked'));
  fs.symlinkSync('../index.html', path.join(root, 'data', 'page.html'));
  // Opening a named pipe to read waits for a writer.
  execFileSync('mkfifo', [path.join(root, 'pipe')]);
  server = await startServer({ root, port: 0, idleTimeoutMs });
});

after(async () => {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

function address() {
  const url = new URL(server.url);
  return { host: url.hostname, port: Number(url.port) };
}

// A request through Node's client: the path goes out exactly as written.
function request(method, requestPath, headers = {}) {
  return new Promise((resolve, reject) => {
    const outgoing = http.request({ ...address(), method, path: requestPath, headers, agent: false }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, bytes: Buffer.concat(chunks) }));
    });
    outgoing.on('error', reject);
    outgoing.end();
  });
}

// Bytes written to a socket as they are, and everything the server sends
// back until it closes the connection.
function rawExchange(text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(address(), () => socket.end(text));
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => resolve(Buffer.concat(chunks).toString('latin1')));
  });
}

function openDescriptors() {
  return fs.readdirSync('/proc/self/fd').length;
}

// The descriptors of this process that are open on one of the site's files.
function descriptorsOn(file) {
  let count = 0;
  for (const fd of fs.readdirSync('/proc/self/fd')) {
    try {
      if (fs.readlinkSync(`/proc/self/fd/${fd}`) === file) count += 1;
    } catch {
      // closed while listing
    }
  }
  return count;
}

async function waitUntil(condition, what, milliseconds = 5000) {
  const deadline = Date.now() + milliseconds;
  while (!condition()) {
    if (Date.now() > deadline) assert.fail(`still not so after ${milliseconds} ms: ${typeof what === 'function' ? what() : what}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

test('serves the page and its files with the isolation headers and their types', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', page],
    ['/index.html?test', 'text/html; charset=utf-8', page],
    ['/game.wasm', 'application/wasm', null],
    ['/data/pack.bor', 'application/octet-stream', 'pack'],
    ['/data/pack%2Ebor', 'application/octet-stream', 'pack'],
    ['/data/page.html', 'text/html; charset=utf-8', page],
    ['http://localhost/data/pack.bor', 'application/octet-stream', 'pack'],
  ];
  for (const [requestPath, type, body] of cases) {
    const response = await request('GET', requestPath);
    assert.equal(response.status, 200, requestPath);
    assert.equal(response.headers['content-type'], type, requestPath);
    assert.equal(response.headers['cross-origin-opener-policy'], 'same-origin', requestPath);
    assert.equal(response.headers['cross-origin-embedder-policy'], 'require-corp', requestPath);
    assert.equal(response.headers['x-content-type-options'], 'nosniff', requestPath);
    assert.equal(response.headers['content-encoding'], undefined, requestPath);
    assert.equal(response.headers['content-length'], String(response.bytes.length), requestPath);
    if (body !== null) assert.equal(response.bytes.toString(), body, requestPath);
  }
  const head = await request('HEAD', '/data/pack.bor');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '4');
  assert.equal(head.bytes.length, 0);
});

test('refuses paths that leave the folder, links out of it, missing files, folders and other methods', async () => {
  const refused = [
    ['GET', '/../secret.txt', 404],
    ['GET', '/%2e%2e/secret.txt', 404],
    ['GET', '/data/%2e%2e/%2e%2e/secret.txt', 404],
    ['GET', '/..%2fsecret.txt', 404],
    ['GET', '/..%5csecret.txt', 404],
    ['GET', '/%2e%2e/site-other.txt', 404],
    ['GET', '/passwd', 404],
    ['HEAD', '/passwd', 404],
    ['GET', '/linked/', 404],
    ['GET', '/linked/index.html', 404],
    ['GET', '/pipe', 404],
    ['GET', '/missing.js', 404],
    ['GET', '/data', 404],
    ['GET', '/data/', 404],
    ['GET', '/data/pack.bor%00.html', 400],
    ['GET', '/%E0%A4%A', 400],
    ['POST', '/index.html', 405],
    ['PUT', '/data/pack.bor', 405],
    ['OPTIONS', '/', 405],
  ];
  for (const [method, requestPath, status] of refused) {
    const response = await request(method, requestPath);
    assert.equal(response.status, status, `${method} ${requestPath}`);
    assert.equal(response.headers['x-content-type-options'], 'nosniff', `${method} ${requestPath}`);
    assert.equal(response.headers['cross-origin-embedder-policy'], 'require-corp', `${method} ${requestPath}`);
    if (status === 405) assert.equal(response.headers.allow, 'GET, HEAD', `${method} ${requestPath}`);
    assert.doesNotMatch(response.bytes.toString(), /outside|beside/, `${method} ${requestPath}`);
  }
});

test('a malformed request line or address gets 400 and the server goes on', async () => {
  const targets = ['//[', '//a:b/', '//%zz/', 'http://a:99999/', 'http://[::1/', '//user@/x', 'http://', '%zz', '*'];
  for (const target of targets) {
    const answer = await rawExchange(`GET ${target} HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n`);
    assert.match(answer, /^HTTP\/1\.1 400 /, target);
  }
  for (const line of ['GET / HTTP/1.1 extra', 'GET\t/\tHTTP/1.1', '\x00\x01\x02', 'GET / HTTP/9.9']) {
    const answer = await rawExchange(`${line}\r\nHost: localhost\r\n\r\n`);
    assert.match(answer, /^HTTP\/1\.1 (400|505) /, JSON.stringify(line));
  }
  const still = await request('GET', '/data/pack.bor');
  assert.equal(still.status, 200);
});

test('sends gzip to a client that takes it, with the compressed length', async () => {
  // The first requests for a file all wait for the one compression.
  const first = await Promise.all(Array.from({ length: 8 }, () => request('GET', '/data/text.bor', { 'Accept-Encoding': 'gzip' })));
  for (const response of first) assert.ok(zlib.gunzipSync(response.bytes).equals(bigText));
  const cases = [
    ['/', 'gzip, deflate, br', page, true],
    ['/data/text.bor', 'gzip', bigText, true],
    ['/data/text.bor', 'br;q=1.0, gzip;q=0.5', bigText, true],
    ['/data/text.bor', '*', bigText, true],
    ['/data/text.bor', 'gzip;q=0', bigText, false],
    ['/data/text.bor', 'deflate', bigText, false],
    ['/data/text.bor', '', bigText, false],
    // Random bytes do not shrink: sent as they are.
    ['/data/random.bor', 'gzip', bigRandom, false],
  ];
  for (const [requestPath, accepted, expected, compressed] of cases) {
    const what = `${requestPath} with "${accepted}"`;
    const response = await request('GET', requestPath, { 'Accept-Encoding': accepted });
    assert.equal(response.status, 200, what);
    assert.equal(response.headers['content-length'], String(response.bytes.length), what);
    assert.match(response.headers.vary ?? '', /Accept-Encoding/, what);
    if (compressed) {
      assert.equal(response.headers['content-encoding'], 'gzip', what);
      assert.ok(response.bytes.length < expected.length / 2, what);
      assert.ok(zlib.gunzipSync(response.bytes).equals(Buffer.from(expected)), what);
    } else {
      assert.equal(response.headers['content-encoding'], undefined, what);
      assert.ok(response.bytes.equals(Buffer.from(expected)), what);
    }
  }
  const get = await request('GET', '/data/text.bor', { 'Accept-Encoding': 'gzip' });
  const head = await request('HEAD', '/data/text.bor', { 'Accept-Encoding': 'gzip' });
  assert.equal(head.headers['content-encoding'], 'gzip');
  assert.equal(head.headers['content-length'], get.headers['content-length']);
  assert.equal(head.bytes.length, 0);
});

test('answers a single byte range, and says when a range is past the end', async () => {
  const size = bigText.length;
  const cases = [
    ['bytes=2-5', 206, 2, 5],
    ['bytes=10-', 206, 10, size - 1],
    ['bytes=-3', 206, size - 3, size - 1],
    ['bytes=5-999999999', 206, 5, size - 1],
    [`bytes=${size}-`, 416],
    ['bytes=5-2', 416],
    // Not a single byte range: the whole file.
    ['bytes=0-1,4-5', 200],
    ['lines=1-2', 200],
    ['bytes=x-y', 200],
  ];
  // gzip is on offer too: a range is always of the file's own bytes.
  for (const [range, status, first, last] of cases) {
    const response = await request('GET', '/data/text.bor', { Range: range, 'Accept-Encoding': 'gzip' });
    assert.equal(response.status, status, range);
    if (status === 416) {
      assert.equal(response.headers['content-range'], `bytes */${size}`, range);
      continue;
    }
    if (status === 200) {
      // A range not understood is no range: the whole file, compressed if taken.
      assert.ok(zlib.gunzipSync(response.bytes).equals(bigText), range);
      continue;
    }
    assert.equal(response.headers['content-encoding'], undefined, range);
    assert.ok(response.bytes.equals(bigText.subarray(first, last + 1)), range);
    assert.equal(response.headers['content-length'], String(last - first + 1), range);
    assert.equal(response.headers['content-range'], `bytes ${first}-${last}/${size}`, range);
  }
});

// Each client asks for a big file, takes its first bytes and goes. A stream
// piped to a response that died kept its file open for good.
test('an abandoned download closes its file', async () => {
  await request('GET', '/data/pack.bor');
  const before = openDescriptors();
  const randomFile = fs.realpathSync(path.join(root, 'data', 'random.bor'));
  const abandon = (encoding) =>
    new Promise((resolve, reject) => {
      const socket = net.connect(address(), () =>
        socket.write(`GET /data/random.bor HTTP/1.1\r\nHost: localhost\r\nAccept-Encoding: ${encoding}\r\n\r\n`),
      );
      socket.once('data', () => {
        socket.destroy();
        resolve();
      });
      socket.on('error', reject);
    });
  for (let round = 0; round < 40; ++round) await abandon(round % 2 ? 'gzip' : 'identity');
  await waitUntil(() => descriptorsOn(randomFile) === 0, 'the big file is closed');
  await waitUntil(() => openDescriptors() <= before, `${openDescriptors()} descriptors open, ${before} before`);
  assert.equal((await request('GET', '/data/pack.bor')).status, 200);
});

// Clients that send nothing, or ask for a big file and never read it, are
// dropped after the idle time; until then they hold their sockets and files.
// A client that reads now and then, in all longer than the idle time, is not.
test('a connection silent both ways for the idle time is closed', async () => {
  const randomFile = fs.realpathSync(path.join(root, 'data', 'random.bor'));
  const slowReader = net.connect(address());
  let slowBytes = 0;
  slowReader.on('connect', () => slowReader.write('GET /data/random.bor HTTP/1.1\r\nHost: localhost\r\n\r\n'));
  // Sips of 1 MB, four in each idle time: the system wakes a blocked sender
  // only once a good part of its send buffer (several MB on loopback) has
  // drained, and until then the server sees no byte move.
  let sipEnd = 1 << 20;
  let firstByteAt = 0;
  let lastByteAt = 0;
  slowReader.on('data', (chunk) => {
    slowBytes += chunk.length;
    lastByteAt = Date.now();
    firstByteAt ||= lastByteAt;
    if (slowBytes >= sipEnd) {
      sipEnd += 1 << 20;
      slowReader.pause();
    }
  });
  const sip = setInterval(() => slowReader.resume(), idleTimeoutMs / 4);
  const sockets = [];
  const closed = [];
  for (let i = 0; i < 20; ++i) {
    const socket = net.connect(address());
    sockets.push(socket);
    closed.push(new Promise((resolve) => socket.on('close', resolve)));
    socket.on('error', () => {});
    if (i % 2) {
      socket.on('connect', () => {
        socket.write('GET /data/random.bor HTTP/1.1\r\nHost: localhost\r\n\r\n');
        socket.pause();
      });
    }
  }
  await waitUntil(() => descriptorsOn(randomFile) >= 10, 'every non-reading client holds its file');
  await waitUntil(() => descriptorsOn(randomFile) <= 1, 'the files of clients that never read are closed', idleTimeoutMs * 10);
  assert.ok((await server.connections()) <= 1);
  // The slow reader takes longer than the idle time, and is not cut short.
  await waitUntil(() => slowBytes > bigFileBytes, () => `the slow reader has the whole file (${slowBytes} bytes)`);
  clearInterval(sip);
  assert.ok(lastByteAt - firstByteAt > idleTimeoutMs, `the slow reader took ${lastByteAt - firstByteAt} ms`);
  slowReader.destroy();
  // A client that stopped reading finds its connection closed once it looks.
  for (const socket of sockets) socket.resume();
  await Promise.all(closed);
  assert.equal((await request('GET', '/')).status, 200);
});

test('resolves request paths inside the folder only', () => {
  assert.equal(resolveInRoot(root, '/data/pack.bor'), path.join(root, 'data', 'pack.bor'));
  assert.equal(resolveInRoot(root, '/a/../index.html'), path.join(root, 'index.html'));
  assert.equal(resolveInRoot(root, '/../../etc/passwd'), path.join(root, 'etc', 'passwd'));
  assert.equal(resolveInRoot(root, '/'), root);
});

test('a taken port or a missing page is said in words', async () => {
  const port = Number(new URL(server.url).port);
  await assert.rejects(startServer({ root, port }), /port \d+ on 127\.0\.0\.1 is taken/);
  await assert.rejects(startServer({ root: path.join(folder, 'nothing'), port: 0 }), /no built page in/);
});
