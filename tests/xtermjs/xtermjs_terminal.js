// SPDX-License-Identifier: ISC
// Lays out the bytes on standard input as xterm.js does, the terminal of
// VS Code, in a headless terminal of COLUMNS x ROWS with 1000 lines of
// scroll-back, and writes back the row at which the screen starts, then
// every row of the scroll-back and the screen, one a line.
//
// usage: node xtermjs_read.js COLUMNS ROWS <bytes
//        node xtermjs_read.js --version
'use strict';

const fs = require('fs');
const path = require('path');
const { Terminal } = require('@xterm/headless');

if (process.argv[2] === '--version') {
	const main = require.resolve('@xterm/headless');
	const about = path.join(path.dirname(main), '..', 'package.json');
	process.stdout.write(JSON.parse(fs.readFileSync(about)).version + '\n');
	process.exit(0);
}

const [cols, rows] = process.argv.slice(2).map(Number);
// The buffer is read through what xterm.js calls its proposed API.
const terminal = new Terminal({
	cols, rows, scrollback: 1000, allowProposedApi: true,
});
// The callback of a write runs once every byte before it is parsed.
terminal.write(fs.readFileSync(0), () => {
	const buffer = terminal.buffer.active;
	const lines = [String(buffer.baseY)];
	for (let row = 0; row < buffer.length; row++)
		lines.push(buffer.getLine(row).translateToString(true));
	process.stdout.write(lines.join('\n') + '\n');
	terminal.dispose();
});
