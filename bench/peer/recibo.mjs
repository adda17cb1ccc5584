// The peer of the printer pipeline's benchmark: the same typical receipt (see
// bench/bench_posprinter.cpp) encoded to ESC/POS bytes on code page 850, 48 columns, by a popular
// npm encoder. Prints one line: receipts per second of wall-clock time and per second of this
// process's CPU time. Usage: node recibo.mjs [seconds].

import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

const COLUNAS = 48;
const linha = (esquerda, direita) => esquerda.padEnd(COLUNAS - direita.length) + direita;
const PRODUTOS = ['Pão francês', 'Café torrado', 'Açúcar cristal', 'Leite integral', 'Manteiga com sal',
  'Queijo minas', 'Presunto fatiado', 'Pão de queijo'];
const itens = [];
for (let i = 0; i < 24; ++i) {
  const centavos = 150 + i * 137;
  const preco = 'R$ ' + Math.floor(centavos / 100) + ',' + String(centavos % 100).padStart(2, '0');
  itens.push(linha(String(i + 1).padStart(3, '0') + ' ' + PRODUTOS[i % 8] + ' ' + (i % 3 + 1) + ' un', preco));
}

function recibo() {
  const e = new ReceiptPrinterEncoder({ language: 'esc-pos', columns: COLUNAS, codepageMapping: 'epson' });
  e.initialize().codepage('cp850')
    .align('center').bold(true).width(2).line('PADARIA SÃO JOÃO').width(1).bold(false)
    .line('Rua das Acácias, 123 - Centro')
    .line('São Paulo - SP  CNPJ 12.345.678/0001-90')
    .align('left').rule({ style: 'double' })
    .bold(true).line(linha('DESCRIÇÃO', 'VALOR')).bold(false)
    .rule();
  for (const item of itens)
    e.line(item);
  e.rule()
    .bold(true).line(linha('TOTAL', 'R$ 414,12')).bold(false)
    .rule()
    .underline(true).line(linha('Cartão de crédito', 'R$ 414,12')).underline(false)
    .line(linha('Parcelas', '1x'))
    .line(linha('Autorização', '123456'))
    .rule({ style: 'double' })
    .align('center').line('Obrigado pela preferência!').line('Volte sempre')
    .cut();
  return e.encode();
}

const segundos = Number(process.argv[2] || 3);
let bytes = recibo().length;
for (let i = 0; i < 200; ++i) // warm the JIT before measuring
  recibo();
let n = 0;
const cpuInicio = process.cpuUsage();
const inicio = process.hrtime.bigint();
const fim = inicio + BigInt(Math.round(segundos * 1e9));
let agora = inicio;
while (agora < fim) {
  for (let i = 0; i < 50; ++i)
    bytes = recibo().length;
  n += 50;
  agora = process.hrtime.bigint();
}
const cpu = process.cpuUsage(cpuInicio); // microseconds of this process, user and system
const porSegundo = n / (Number(agora - inicio) / 1e9);
const porSegundoCpu = n / ((cpu.user + cpu.system) / 1e6);
console.log(`peer receipts_per_second=${porSegundo.toFixed(0)} receipts_per_cpu_second=${porSegundoCpu.toFixed(0)} ` +
  `bytes_per_receipt=${bytes}`);
