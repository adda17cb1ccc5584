// The lines that ESC/POS bytes print on a 576-dot, 48-column receipt, read from the bytes as a
// printer of the Epson family would take them: text placed by dots (12 a character, twice that when
// expanded, moved by ESC $ and ESC \, aligned by ESC a), each line with the attributes its letters
// carry ("N" bold, "S" underlined, "E" expanded). The box-drawing and katakana rule pieces read as
// "-" and "=", the characters our rules print. Blank lines and paper feeds are not lines.
// Written from the command descriptions only, for bench/comparar_recibo.sh, which checks that our
// receipt and the npm peers' print the same lines.
// Usage: node linhas.mjs <file>... : exits 1, showing the first difference, when the files do not
// print the same lines; prints the lines of the first file otherwise.

import { readFileSync } from 'fs';

const PONTOS = 576, LARGURA = 12;
// Code pages 437 and 850 from 0x80; 858 differs from 850 only at 0xD5 (the euro sign).
const CP437 =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const CP850 =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀' +
  'ÓßÔÒõÕµþÞÚÛÙýÝ¯´\u00ad±‗¾¶§÷¸°¨·¹³²■\u00a0';
const PAGINAS = {
  0: (b) => (b < 0x80 ? String.fromCharCode(b) : CP437[b - 0x80]),
  2: (b) => (b < 0x80 ? String.fromCharCode(b) : CP850[b - 0x80]),
  19: (b) => (b < 0x80 ? String.fromCharCode(b) : b === 0xd5 ? '€' : CP850[b - 0x80]),
  1: (b) => (b < 0x80 ? String.fromCharCode(b) : b === 0x95 ? '─' : null), // katakana's rule piece
};

// Parameter bytes after the command's own bytes; -1: a length-framed function (pL pH, then the body).
const ESC = { '@': 0, '2': 0, '3': 1, 't': 1, '!': 1, 'E': 1, '-': 1, 'M': 1, 'a': 1, ' ': 1, '{': 1, 'G': 1,
  'V': 1, 'R': 1, 'J': 1, 'd': 1, 'p': 3, '$': 2, '\\': 2, 'c': 2 };
const GS = { '!': 1, 'B': 1, 'a': 1, 'L': 2, 'W': 2, 'r': 1, 'b': 1, 'P': 2, 'h': 1, 'w': 1, 'H': 1, 'f': 1, '(': -1 };
const FS = { '.': 0, '&': 0, 'C': 1, '-': 1, 'S': 2, '!': 1, '(': -1 };

function linhas(bytes, nome) {
  const r = [];
  let pagina = 0, larguraX = 1, negrito = false, sublinhado = false, alinhamento = 0, margem = 0, x = 0;
  let atual = [];                                      // { x, ch, largura, attrs }
  const quebra = () => {
    if (atual.length) {
      const fim = Math.max(...atual.map((c) => c.x + c.largura * LARGURA));
      const desloca = alinhamento === 1 ? Math.floor((PONTOS - margem - fim) / 2) : alinhamento === 2 ? PONTOS - margem - fim : 0;
      const celulas = [];
      const attrs = new Set();
      for (const c of atual) {
        const col = Math.floor((margem + c.x + Math.max(desloca, 0)) / LARGURA);
        celulas[col] = c.ch;
        if (c.largura === 2)
          celulas[col + 1] = c.ch === ' ' ? ' ' : '';
        if (c.ch !== ' ')
          c.attrs.forEach((a) => attrs.add(a));
      }
      const texto = Array.from(celulas, (c) => (c === undefined ? ' ' : c)).join('').trimEnd()
        .replace(/[─]/g, '-').replace(/[═]/g, '=');
      if (texto)
        r.push(([...attrs].sort().join('') + ' ').padStart(4) + texto);
    }
    atual = [];
    x = 0;
  };
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    if (b === 0x0a) { quebra(); ++i; continue; }
    if (b === 0x0d) { ++i; continue; }
    if (b === 0x1b || b === 0x1d || b === 0x1c) {
      const tabela = b === 0x1b ? ESC : b === 0x1d ? GS : FS;
      const letra = String.fromCharCode(bytes[i + 1]);
      let n = tabela[letra];
      if (b === 0x1d && letra === 'V')                 // GS V m [n]: n with m 65, 66, 97..104
        n = bytes[i + 2] >= 65 ? 2 : 1;
      if (n === undefined)
        throw new Error(`${nome}: unknown command ${b.toString(16)} ${letra} at ${i}`);
      if (n === -1)                                   // GS ( x pL pH ... / FS ( x pL pH ...
        n = 3 + bytes[i + 3] + 256 * bytes[i + 4];
      const p = bytes.subarray(i + 2, i + 2 + n);
      const cmd = String.fromCharCode(b) + letra;
      if (cmd === '\x1b@') { pagina = 0; larguraX = 1; negrito = sublinhado = false; alinhamento = 0; margem = 0; }
      else if (cmd === '\x1bt') pagina = p[0];
      else if (cmd === '\x1b!') { larguraX = p[0] & 0x20 ? 2 : 1; negrito = !!(p[0] & 0x08); sublinhado = !!(p[0] & 0x80); }
      else if (cmd === '\x1bE') negrito = !!(p[0] & 1);
      else if (cmd === '\x1b-') sublinhado = (p[0] & 3) !== 0;
      else if (cmd === '\x1ba') alinhamento = p[0] & 3;
      else if (cmd === '\x1b$') x = p[0] + 256 * p[1];
      else if (cmd === '\x1b\\') x += (p[0] + 256 * p[1]) << 16 >> 16;
      else if (cmd === '\x1bd') quebra();
      else if (cmd === '\x1d!') larguraX = (p[0] >> 4) + 1;
      else if (cmd === '\x1dL') margem = p[0] + 256 * p[1];
      else if (cmd === '\x1b ' && p[0] !== 0) throw new Error(`${nome}: character spacing ${p[0]} is not read here`);
      i += 2 + n;
      continue;
    }
    if (b < 0x20) { ++i; continue; }
    const decodificar = PAGINAS[pagina];
    const ch = decodificar && decodificar(b);
    if (ch == null)
      throw new Error(`${nome}: byte ${b.toString(16)} on code page ${pagina} is not read here`);
    const attrs = [];
    if (negrito) attrs.push('N');
    if (sublinhado) attrs.push('S');
    if (larguraX > 1) attrs.push('E');
    atual.push({ x, ch, largura: larguraX, attrs });
    x += LARGURA * larguraX;
    ++i;
  }
  quebra();
  return r;
}

const arquivos = process.argv.slice(2);
const todas = arquivos.map((f) => linhas(readFileSync(f), f));
let iguais = true;
for (let k = 1; k < todas.length; ++k) {
  const n = Math.max(todas[0].length, todas[k].length);
  for (let j = 0; j < n; ++j) {
    if (todas[0][j] !== todas[k][j]) {
      console.error(`${arquivos[k]} differs from ${arquivos[0]} at line ${j + 1}:\n  ${todas[0][j]}\n  ${todas[k][j]}`);
      iguais = false;
      break;
    }
  }
}
if (!iguais)
  process.exit(1);
console.log(todas[0].join('\n'));
