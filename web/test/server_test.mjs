// The local server: what it sends, with which headers, and that no request
// path reaches a file outside its folder.   node --test web/test/server_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { resolveInRoot, startServer } from '../server.mjs';

let folder;
let root;
let server;

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nevrin3d-server-'));
  root = path.join(folder, 'site');
  fs.mkdirSync(path.join(root, 'data'), { recursive: true });
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html>page');
  fs.writeFileSync(path.join(root, 'game.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(root, 'data', 'pack.bor'), 'pack');
  fs.writeFileSync(path.join(folder, 'secret.txt'), 'outside');
  fs.writeFileSync(path.join(folder, 'site-other.txt'), 'beside');
  server = await startServer({ root, port: 0 });
});

after(async () => {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// A raw request: the path goes out exactly as written.
function request(method, requestPath) {
  const url = new URL(server.url);
  return new Promise((resolve, reject) => {
    const outgoing = http.request({ host: url.hostname, port: url.port, method, path: requestPath }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }));
    });
    outgoing.on('error', reject);
    outgoing.end();
  });
}

test('serves the page and its files with the isolation headers and their types', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', '<!doctype html>page'],
    ['/index.html?test', 'text/html; charset=utf-8', '<!doctype html>page'],
    ['/game.wasm', 'application/wasm', null],
    ['/data/pack.bor', 'application/octet-stream', 'pack'],
    ['/data/pack%2Ebor', 'application/octet-stream', 'pack'],
  ];
  for (const [requestPath, type, body] of cases) {
    const response = await request('GET', requestPath);
    assert.equal(response.status, 200, requestPath);
    assert.equal(response.headers['content-type'], type, requestPath);
    assert.equal(response.headers['cross-origin-opener-policy'], 'same-origin', requestPath);
    assert.equal(response.headers['cross-origin-embedder-policy'], 'require-corp', requestPath);
    if (body !== null) assert.equal(response.body, body, requestPath);
  }
  const head = await request('HEAD', '/data/pack.bor');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '4');
  assert.equal(head.body, '');
});

test('refuses paths that leave the folder, missing files, folders and other methods', async () => {
  const refused = [
    ['GET', '/../secret.txt', 404],
    ['GET', '/%2e%2e/secret.txt', 404],
    ['GET', '/data/%2e%2e/%2e%2e/secret.txt', 404],
    ['GET', '/..%2fsecret.txt', 404],
    ['GET', '/..%5csecret.txt', 404],
    ['GET', '/%2e%2e/site-other.txt', 404],
    ['GET', '/data/pack.bor%00.html', 404],
    ['GET', '/%E0%A4%A', 404],
    ['GET', '/missing.js', 404],
    ['GET', '/data', 404],
    ['GET', '/data/', 404],
    ['POST', '/index.html', 405],
    ['PUT', '/data/pack.bor', 405],
  ];
  for (const [method, requestPath, status] of refused) {
    const response = await request(method, requestPath);
    assert.equal(response.status, status, `${method} ${requestPath}`);
    assert.doesNotMatch(response.body, /outside|beside/, `${method} ${requestPath}`);
  }
});

test('resolves request paths inside the folder only', () => {
  assert.equal(resolveInRoot(root, '/data/pack.bor'), path.join(root, 'data', 'pack.bor'));
  assert.equal(resolveInRoot(root, '/a/../index.html'), path.join(root, 'index.html'));
  assert.equal(resolveInRoot(root, '/../../etc/passwd'), path.join(root, 'etc', 'passwd'));
  assert.equal(resolveInRoot(root, '/%00'), null);
  assert.equal(resolveInRoot(root, '/%zz'), null);
});

test('a taken port or a missing page is said in words', async () => {
  const port = Number(new URL(server.url).port);
  await assert.rejects(startServer({ root, port }), /port \d+ on 127\.0\.0\.1 is taken/);
  await assert.rejects(startServer({ root: path.join(folder, 'nothing'), port: 0 }), /no built page in/);
});
