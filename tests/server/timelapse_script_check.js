// Runs the painting page's log reader (taken from the server's script source) on a stroke
// log holding one operation of every kind, and checks what it reads, so the page and the
// game agree on the layout. Run by CTest with node: timelapse_script_check.js SOURCE LOG.
'use strict';
const fs = require('fs');
const assert = require('assert');
const source = fs.readFileSync(process.argv[2], 'utf8');
const js = source.slice(source.indexOf('R"JS(') + 5, source.indexOf(')JS"'));
const start = js.indexOf('function parse(buffer)');
let depth = 0, end = js.indexOf('{', start);
for (; end < js.length; end++) {
  if (js[end] === '{') depth++;
  else if (js[end] === '}' && --depth === 0) break;
}
const parse = eval('(' + js.slice(start, end + 1) + ')');
const bytes = fs.readFileSync(process.argv[3]);
const ops = parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
assert.deepStrictEqual(ops.map((o) => o.kind), [1, 2, 3, 4, 5, 6, 7, 8, 9]);
assert.deepStrictEqual(ops[1].dabs.map((d) => [d.x, d.y, d.pressure, d.step]),
                       [[30000, 30000, 255, 16], [29988, 30040, 128, 16], [30288, 30038, 7, 16]]);
assert.deepStrictEqual(ops[1].color, [200, 30, 40, 255]);
assert.strictEqual(ops[1].size, 1200);
assert.deepStrictEqual([ops[2].from, ops[2].to, ops[2].size], [[0, 0], [65535, 65535], 65535]);
assert.deepStrictEqual([ops[3].from, ops[3].global, ops[3].color], [[32768, 1], true, [1, 2, 3, 4]]);
assert.deepStrictEqual(ops[4].outline, [[10, 10], [60000, 10], [60000, 60000], [10, 60000]]);
assert.deepStrictEqual(ops.map((o) => o.step), [0, 16, 32, 5, 5, 1, 1, 1, 1]);
assert.throws(() => parse(new ArrayBuffer(8)));
console.log('the page reads every kind of operation as written');
