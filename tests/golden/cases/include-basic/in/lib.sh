#!/bin/sh
f() { echo lib; }
