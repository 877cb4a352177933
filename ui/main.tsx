import { createRoot } from 'react-dom/client';
import './index.css';
import { setUpPdfjs } from './shared/pdfjs';
import { App } from './shell/App';

// The rendering library's worker location is set before anything is shown.
setUpPdfjs();

// Mounted once: App's start-up effects (the first log line) run exactly once.
createRoot(document.getElementById('root')!).render(<App />);
