"""Largest |shift|/esd of the refined values between two sets of korvcon runs.

Usage: sum_shift_esd.py BEFORE AFTER, each a folder with one folder per example (the same
names), holding the runs' .sum and .out files. For every refined value (esd > 0) of a .sum
file, and of the last block of new parameters of an .out file, it prints the largest
|after - before| / esd before, and the largest among the values that moved by more than one
unit of their last printed digit.
"""
import re, sys, os
NUM = r'-?\d+\.\d+(?:[Ee][-+]?\d+)?'
def unit(t):
    m = re.match(r'-?\d+\.(\d+)(?:[Ee]([-+]?\d+))?$', t)
    return 10.0 ** (-len(m.group(1)) + (int(m.group(2)) if m.group(2) else 0))
def sum_pairs(path):
    lines = open(path, encoding='latin-1').read().splitlines()
    out, on, label = [], False, ''
    for i, l in enumerate(lines):
        if re.search(r'==> (ATOM|PROFILE|GLOBAL) PARAMETERS', l): on = True; continue
        if 'RELIABILITY FACTORS' in l or 'Phase No.' in l: on = False
        if not on: continue
        m = re.match(r'\s*=>\s*([^:=]*?)\s*[:=]', l)
        if m: label = m.group(1)
        ve = re.findall(r'(' + NUM + r')\(\s*(\d+)\)', l)
        if ve:
            name = l.split()[0]
            for j, (v, e) in enumerate(ve):
                dec = len(v.split('.')[1])
                out.append((f'{name}[{j}]', float(v), int(e) * 10.0 ** -dec, 10.0 ** -dec))
            continue
        nums = re.findall(NUM, l.split(':')[-1] if ':' in l else l)
        if len(nums) == 2:
            out.append((f'{label} (line {i+1})', float(nums[0]), float(nums[1]), unit(nums[0])))
    return out
def out_pairs(path):
    t = open(path, encoding='latin-1').read()
    k = t.rfind('=> New parameters, shifts, and standard deviations')
    if k < 0: return []
    block = t[k:].split('==> RELIABILITY FACTORS')[0].splitlines()
    out, label = [], ''
    for i, l in enumerate(block):
        m = re.match(r'\s*=>\s*([^:=]*?)\s*[:=]', l)
        if m: label = m.group(1)
        body = l.split(':')[-1] if '=>' in l else l
        nums = re.findall(NUM, re.sub(r'(\d)-', r'\1 -', body))
        if len(nums) % 3 or not nums: continue
        name = l.split()[0] if not l.strip().startswith('=>') and not re.match(r'\s*' + NUM, l) else label
        for j in range(0, len(nums), 3):
            out.append((f'{name}[{j//3}] ({i})', float(nums[j]), float(nums[j + 2]), unit(nums[j])))
    return out
def compare(a, b, kind):
    if len(a) != len(b): return f'{kind}: {len(a)} against {len(b)} values', None
    worst, real, n = (0.0, ''), (0.0, ''), 0
    for (na, va, ea, ua), (nb, vb, eb, ub) in zip(a, b):
        if ea <= 0: continue
        n += 1
        r = abs(vb - va) / ea
        txt = f'{na}: {va} -> {vb}, esd {ea} -> {eb}'
        if r > worst[0]: worst = (r, txt)
        # More than one unit of the last printed digit: a move that the print resolves.
        if abs(vb - va) > 1.5 * max(ua, ub) and r > real[0]: real = (r, txt)
    return (f'{kind}: {n} refined values, largest |shift|/esd {worst[0]:.4f} ({worst[1]}); '
            f'largest beyond one printed unit {real[0]:.4f} ({real[1]})'), worst[0]
A, B = sys.argv[1], sys.argv[2]
for ex in sorted(os.listdir(A)):
    d = os.path.join(A, ex)
    for f in sorted(os.listdir(d)):
        if f.endswith('.sum'):
            print(ex, compare(sum_pairs(os.path.join(A, ex, f)), sum_pairs(os.path.join(B, ex, f)), f)[0])
        if f.endswith('.out'):
            print(ex, compare(out_pairs(os.path.join(A, ex, f)), out_pairs(os.path.join(B, ex, f)), f)[0])
