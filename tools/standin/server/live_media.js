'use strict';
// A live television stream: the test video remuxed by ffmpeg at its own pace, looped without
// end (timestamps keep rising across loops), cut into media blocks of whole transport-stream
// packets.
const { spawn } = require('node:child_process');
const path = require('node:path');

const MEDIA_PACKET = 188;
const MAX_BLOCK_PACKETS = 256;
const DEFAULT_FILE = path.join(__dirname, '..', 'fixtures', 'media', 'bbb_360p_6s.mp4');

// The packets of `pending` cut into blocks ("T", then up to 256 packets); returns the blocks
// and what is left over for the next read.
function cutBlocks(pending) {
  const blocks = [];
  let offset = 0;
  while (pending.length - offset >= MEDIA_PACKET) {
    const packets = Math.min(MAX_BLOCK_PACKETS, Math.floor((pending.length - offset) / MEDIA_PACKET));
    const end = offset + packets * MEDIA_PACKET;
    blocks.push(Buffer.concat([Buffer.from('T'), pending.subarray(offset, end)]));
    offset = end;
  }
  return { blocks, rest: pending.subarray(offset) };
}

// Starts ffmpeg; onBlock(Buffer) gets each block, onEnd(reason) once when ffmpeg stops by itself.
// Returns {stop()}.
function startLiveMedia({ file = DEFAULT_FILE, onBlock, onEnd }) {
  const args = ['-v', 'error', '-nostdin', '-re', '-stream_loop', '-1', '-i', file,
    '-map', '0', '-c', 'copy', '-f', 'mpegts', 'pipe:1'];
  const ffmpeg = spawn('ffmpeg', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let pending = Buffer.alloc(0);
  let stopped = false;
  const errors = [];
  ffmpeg.stderr.on('data', (chunk) => errors.push(chunk));
  ffmpeg.stdout.on('data', (chunk) => {
    if (stopped) return;
    const cut = cutBlocks(Buffer.concat([pending, chunk]));
    pending = cut.rest;
    for (const block of cut.blocks) onBlock(block);
  });
  const finish = (reason) => {
    if (stopped) return;
    stopped = true;
    onEnd(reason);
  };
  ffmpeg.on('error', (error) => finish(`ffmpeg could not start: ${error.message}`));
  ffmpeg.on('exit', (code) => finish(`ffmpeg ended (${code}): ${Buffer.concat(errors).toString('utf8').trim()}`));
  return {
    stop() {
      stopped = true;
      ffmpeg.kill('SIGTERM');
    },
  };
}

module.exports = { startLiveMedia, cutBlocks, MAX_BLOCK_PACKETS };
