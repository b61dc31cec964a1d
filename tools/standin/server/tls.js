'use strict';
// A throw-away certificate authority and a server certificate for 127.0.0.1
// and localhost, made by the openssl command. Kept in the state folder, so a
// client that trusted the authority once keeps trusting later runs.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

function openssl(args, cwd) {
  const result = spawnSync('openssl', args, { cwd, encoding: 'utf8' });
  if (result.error) throw new Error(`cannot run openssl (scripts/install-deps installs it): ${result.error.message}`);
  if (result.status !== 0) throw new Error(`openssl ${args[0]} failed: ${result.stderr.trim()}`);
}

function create(folder) {
  const subject = (name) => ['-subj', `/CN=${name}`];
  openssl(['genpkey', '-algorithm', 'EC', '-pkeyopt', 'ec_paramgen_curve:P-256', '-out', 'ca.key'], folder);
  openssl(['req', '-x509', '-new', '-key', 'ca.key', ...subject('Varnek stand-in CA'), '-days', '3650',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
    '-out', 'ca.pem'], folder);
  openssl(['genpkey', '-algorithm', 'EC', '-pkeyopt', 'ec_paramgen_curve:P-256', '-out', 'server.key'], folder);
  openssl(['req', '-new', '-key', 'server.key', ...subject('127.0.0.1'), '-out', 'server.csr'], folder);
  fs.writeFileSync(path.join(folder, 'server.ext'), [
    'basicConstraints=critical,CA:FALSE',
    'keyUsage=critical,digitalSignature',
    'extendedKeyUsage=serverAuth',
    'subjectAltName=IP:127.0.0.1,DNS:localhost',
    '',
  ].join('\n'));
  openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-days', '825', '-extfile', 'server.ext', '-out', 'server.pem'], folder);
}

// { caPem: path, key, cert } for the server; made when the folder lacks them.
function identity(folder) {
  const files = ['ca.pem', 'server.key', 'server.pem'].map((name) => path.join(folder, name));
  if (!files.every((file) => fs.existsSync(file))) create(folder);
  return {
    caPem: files[0],
    key: fs.readFileSync(files[1]),
    cert: fs.readFileSync(files[2]),
  };
}

module.exports = { identity };
