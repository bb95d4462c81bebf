// SPDX-License-Identifier: ISC
// xterm.js, the terminal of VS Code, headless: a terminal of COLUMNS x
// ROWS with 1000 lines of scroll-back, driven through standard input.  It
// answers one request a line:
//
//   feed HEX   lays out the bytes that HEX spells, as a terminal's output
//   whole      the whole terminal: the scroll-back, then the screen
//   screen     the screen alone, its top row first
//
// Each answer is its length in bytes on a line of its own, then the bytes;
// each row of a terminal's text ends with a newline.  It exits when
// standard input ends.
//
// usage: node xtermjs_terminal.js COLUMNS ROWS
//        node xtermjs_terminal.js --version
'use strict';

const fs = require('fs');
const path = require('path');
const readline = require('readline');
const { Terminal } = require('@xterm/headless');

if (process.argv[2] === '--version') {
	const main = require.resolve('@xterm/headless');
	const about = path.join(path.dirname(main), '..', 'package.json');
	const version = JSON.parse(fs.readFileSync(about)).version;
	process.stdout.write(`xterm.js ${version} on Node ${process.version}\n`);
	process.exit(0);
}

const [cols, rows] = process.argv.slice(2).map(Number);
// The buffer is read through what xterm.js calls its proposed API.
const terminal = new Terminal({
	cols, rows, scrollback: 1000, allowProposedApi: true,
});

function answer(text) {
	const bytes = Buffer.from(text);
	process.stdout.write(`${bytes.length}\n`);
	process.stdout.write(bytes);
}

// The rows from `from` up to `to`, each with its newline.
function text(from, to) {
	const buffer = terminal.buffer.active;
	let lines = '';
	for (let row = from; row < Math.min(to, buffer.length); row++)
		lines += buffer.getLine(row).translateToString(true) + '\n';
	return lines;
}

// Requests are answered in turn: a feed is answered once xterm.js has
// parsed every byte of it, so a reading that follows sees them all.
let queue = Promise.resolve();
readline.createInterface({ input: process.stdin }).on('line', (line) => {
	const [verb, argument] = line.split(' ');
	queue = queue.then(() => new Promise((done) => {
		const buffer = terminal.buffer.active;
		if (verb === 'feed') {
			terminal.write(Buffer.from(argument, 'hex'), () => {
				answer('');
				done();
			});
			return;
		}
		if (verb === 'whole')
			answer(text(0, buffer.length));
		else if (verb === 'screen')
			answer(text(buffer.baseY, buffer.baseY + rows));
		else
			answer(`unknown request: ${verb}`);
		done();
	}));
}).on('close', () => {
	queue.then(() => {
		terminal.dispose();
		process.exit(0);
	});
});
