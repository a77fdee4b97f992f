#!/usr/bin/python3
"""Writes a full-bleed app icon SVG around a logo SVG, for the icon project bench: a rounded
tile of one colour with the logo nested inside its middle 70 %.
   layered_icon.py LOGO.svg COLOUR > icon.svg"""
import re
import sys

logo = open(sys.argv[1], encoding="utf-8").read()
logo = re.sub(r"<\?xml[^>]*\?>|<!--.*?-->|<!DOCTYPE[^>]*>", "", logo, flags=re.S)
root = re.search(r"<svg\b[^>]*>", logo)
tag = re.sub(r'\s(width|height|x|y)="[^"]*"', "", root.group(0))
tag = tag[:-1].rstrip("/") + ' x="154" y="154" width="716" height="716">'
print('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024">'
      f'<rect width="1024" height="1024" rx="230" fill="{sys.argv[2]}"/>'
      + logo[:root.start()] + tag + logo[root.end():] + "</svg>")
