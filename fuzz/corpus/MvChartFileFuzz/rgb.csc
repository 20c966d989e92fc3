% CSC gammut file
% Version: 2

% Cyan;Magenta;Yellow;Black;L;a;b
0.00;100.00;50.00;0.00;53.24;80.09;67.20
100.00;0.00;80.00;0.00;87.73;-86.18;83.18
