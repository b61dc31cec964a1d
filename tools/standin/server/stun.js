'use strict';
// The STUN server that the stand-in's WebRTC offers name: it answers every
// Binding request (RFC 5389) with the address it came from, so that the peers'
// ICE gathering completes as soon as their requests are answered instead of
// running into its limit on a server that never replies. UDP on 127.0.0.1 only.
const dgram = require('node:dgram');
const zlib = require('node:zlib');

const HEADER_BYTES = 20;
const MAGIC_COOKIE = 0x2112a442;
const BINDING_REQUEST = 0x0001;
const BINDING_SUCCESS = 0x0101;
const XOR_MAPPED_ADDRESS = 0x0020;
const FINGERPRINT = 0x8028;
const FINGERPRINT_XOR = 0x5354554e;
const FAMILY_IPV4 = 0x01;

function isBindingRequest(message) {
  return message.length >= HEADER_BYTES &&
    message.readUInt16BE(0) === BINDING_REQUEST &&
    message.readUInt16BE(2) === message.length - HEADER_BYTES &&
    message.readUInt16BE(2) % 4 === 0 &&
    message.readUInt32BE(4) === MAGIC_COOKIE;
}

// The Binding success response to `request` from address:port (IPv4), with
// XOR-MAPPED-ADDRESS and FINGERPRINT; null for anything but a Binding request.
function bindingResponse(request, address, port) {
  if (!isBindingRequest(request)) return null;
  const octets = address.split('.').map(Number);
  if (octets.length !== 4 || octets.some((octet) => !Number.isInteger(octet) || octet < 0 || octet > 255)) return null;
  const response = Buffer.alloc(HEADER_BYTES + 12 + 8);
  response.writeUInt16BE(BINDING_SUCCESS, 0);
  response.writeUInt16BE(response.length - HEADER_BYTES, 2);
  response.writeUInt32BE(MAGIC_COOKIE, 4);
  request.copy(response, 8, 8, HEADER_BYTES);
  response.writeUInt16BE(XOR_MAPPED_ADDRESS, 20);
  response.writeUInt16BE(8, 22);
  response.writeUInt8(0, 24);
  response.writeUInt8(FAMILY_IPV4, 25);
  response.writeUInt16BE(port ^ (MAGIC_COOKIE >>> 16), 26);
  const ipv4 = ((octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3]) >>> 0;
  response.writeUInt32BE((ipv4 ^ MAGIC_COOKIE) >>> 0, 28);
  response.writeUInt16BE(FINGERPRINT, 32);
  response.writeUInt16BE(4, 34);
  // The header's length already counts the fingerprint, as the fingerprint requires.
  response.writeUInt32BE((zlib.crc32(response.subarray(0, 32)) ^ FINGERPRINT_XOR) >>> 0, 36);
  return response;
}

// Resolves to {url, close()} once the server listens on an ephemeral port.
function startStun() {
  const socket = dgram.createSocket('udp4');
  socket.on('message', (message, from) => {
    const response = bindingResponse(message, from.address, from.port);
    if (response) socket.send(response, from.port, from.address);
  });
  return new Promise((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(0, '127.0.0.1', () => {
      socket.off('error', reject);
      // A peer that has gone away makes sends fail; the server keeps answering the others.
      socket.on('error', () => {});
      resolve({ url: `stun:127.0.0.1:${socket.address().port}`, close: () => socket.close() });
    });
  });
}

module.exports = { bindingResponse, startStun };
