'use strict';
// The server side of a WebSocket (RFC 6455) on Node's 'upgrade' event: the
// handshake, text messages out, and the client's masked frames in (text,
// ping, close). Enough for DMDATA's realtime channel; no extensions.
const crypto = require('node:crypto');

const HANDSHAKE_GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
const MAX_MESSAGE_BYTES = 1 << 20;
const OP = { continuation: 0, text: 1, binary: 2, close: 8, ping: 9, pong: 10 };

function frame(opcode, payload) {
  const length = payload.length;
  let head;
  if (length < 126) {
    head = Buffer.from([0x80 | opcode, length]);
  } else if (length < 65536) {
    head = Buffer.alloc(4);
    head.writeUInt16BE(length, 2);
    head[1] = 126;
  } else {
    head = Buffer.alloc(10);
    head.writeBigUInt64BE(BigInt(length), 2);
    head[1] = 127;
  }
  head[0] = 0x80 | opcode;
  return Buffer.concat([head, payload]);
}

// Answers the handshake, or refuses it with `status` and returns null.
// `protocol` is the one subprotocol offered back; the client must have asked for it.
function accept(req, socket, protocol) {
  const key = req.headers['sec-websocket-key'];
  const offered = (req.headers['sec-websocket-protocol'] ?? '').split(',').map((p) => p.trim());
  const refuse = (status, reason) => {
    socket.end(`HTTP/1.1 ${status} ${reason}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    return null;
  };
  if ((req.headers.upgrade ?? '').toLowerCase() !== 'websocket' || !key || req.headers['sec-websocket-version'] !== '13') {
    return refuse(400, 'Bad Request');
  }
  if (!offered.includes(protocol)) return refuse(400, 'Bad Request');
  const answer = crypto.createHash('sha1').update(key + HANDSHAKE_GUID).digest('base64');
  socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
    `Sec-WebSocket-Accept: ${answer}\r\nSec-WebSocket-Protocol: ${protocol}\r\n\r\n`);
  return new Channel(socket);
}

class Channel {
  constructor(socket) {
    this.socket = socket;
    this.open = true;
    this.onText = () => {};
    this.onClose = () => {};
    this.pending = Buffer.alloc(0);
    this.fragments = [];
    this.closeReported = false;
    socket.setNoDelay(true);
    socket.on('data', (chunk) => this.read(chunk));
    socket.on('close', () => this.ended());
    socket.on('error', () => this.ended());
  }

  sendText(text) {
    if (this.open) this.socket.write(frame(OP.text, Buffer.from(text, 'utf8')));
  }

  sendJson(value) {
    this.sendText(JSON.stringify(value));
  }

  // Starts the closing handshake; the client's close frame ends the socket.
  close(code = 1000) {
    if (!this.open) return;
    const payload = Buffer.alloc(2);
    payload.writeUInt16BE(code, 0);
    this.socket.write(frame(OP.close, payload));
    this.open = false;
    this.socket.end();
  }

  ended() {
    this.socket.destroy();
    this.open = false;
    if (this.closeReported) return;
    this.closeReported = true;
    this.onClose();
  }

  read(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    for (;;) {
      const parsed = this.nextFrame();
      if (!parsed) return;
      this.handle(parsed);
    }
  }

  nextFrame() {
    const bytes = this.pending;
    if (bytes.length < 2) return null;
    const fin = (bytes[0] & 0x80) !== 0;
    const opcode = bytes[0] & 0x0f;
    const masked = (bytes[1] & 0x80) !== 0;
    let length = bytes[1] & 0x7f;
    let offset = 2;
    if (length === 126) {
      if (bytes.length < 4) return null;
      length = bytes.readUInt16BE(2);
      offset = 4;
    } else if (length === 127) {
      if (bytes.length < 10) return null;
      length = Number(bytes.readBigUInt64BE(2));
      offset = 10;
    }
    if (!masked || length > MAX_MESSAGE_BYTES) {
      // Clients must mask; an unmasked or oversized frame ends the channel.
      this.close(1002);
      this.pending = Buffer.alloc(0);
      return null;
    }
    if (bytes.length < offset + 4 + length) return null;
    const mask = bytes.subarray(offset, offset + 4);
    const payload = Buffer.from(bytes.subarray(offset + 4, offset + 4 + length));
    for (let i = 0; i < payload.length; i += 1) payload[i] ^= mask[i % 4];
    this.pending = bytes.subarray(offset + 4 + length);
    return { fin, opcode, payload };
  }

  handle({ fin, opcode, payload }) {
    if (opcode === OP.ping) {
      if (this.open) this.socket.write(frame(OP.pong, payload));
    } else if (opcode === OP.close) {
      if (this.open) {
        this.socket.write(frame(OP.close, payload.subarray(0, 2)));
        this.open = false;
      }
      this.socket.end();
    } else if (opcode === OP.text || opcode === OP.binary || opcode === OP.continuation) {
      this.fragments.push(payload);
      if (fin) {
        const message = Buffer.concat(this.fragments);
        this.fragments = [];
        this.onText(message.toString('utf8'));
      }
    }
  }
}

module.exports = { accept };
