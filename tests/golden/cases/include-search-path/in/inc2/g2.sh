echo g2
